#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
# dpkg-dev: dpkg-shlibdeps for the package; file: CPack's check of what it packs; lintian:
# the package test; mandoc: the manual page lint; clang-format: the layout check; time: the
# peak memory test; screen: the run inside GNU screen; dosfstools and fusefat: the saves on a
# FAT image. The fuzz targets, the benchmarks and make fresh-check add theirs.
need=(cmake g++ make pkg-config libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev strace
      dpkg-dev file lintian mandoc clang-format time screen dosfstools fusefat)
[ "${1:-}" = "--fuzz" ] && need+=(clang libclang-rt-14-dev)
# git and dialog: the yardsticks of the settings benchmark (git config) and of the start
# (dialog --menu).
[ "${1:-}" = "--bench" ] && need+=(git dialog)
# debootstrap: the minimal Debian tree; tmux: the pseudo-terminal that make run is watched in.
[ "${1:-}" = "--fresh-check" ] && need=(debootstrap tmux)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "These Debian packages are missing: ${missing[*]}; install them as root." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
