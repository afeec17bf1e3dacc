#!/bin/bash
# Debian's package checker on the package the build made: any error or warning fails. Lintian
# exits 0 after warnings, so its output decides, and a lintian that cannot run fails too.
# Run by root, lintian runs as an unprivileged uid (it advises against root), on a copy of the
# package in a scratch directory of that uid's own.
# Arguments: the directory holding vxqinst_*.deb. LINTIAN, a shell command, stands in for
# lintian (given the package as its last argument) to show how its output is judged.
set -u
work=$1
lintian=${LINTIAN:-lintian}
debs=("$work"/vxqinst_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one package in $work, found: ${debs[*]}"
  exit 1
fi

# Not under the build tree, whose parents (a root-only /root) the other uid may not enter.
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
cp "${debs[0]}" "$scratch/" || exit 1
deb=$scratch/$(basename "${debs[0]}")
run=(env HOME="$scratch" TMPDIR="$scratch")
# Nor from the build tree as its working directory, for the same reason.
cd "$scratch" || exit 1
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$scratch" || exit 1
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
fi

out=$("${run[@]}" sh -c "$lintian \"\$1\"" lintian "$deb" 2>&1)
rc=$?
printf '%s\n' "$out"
if [ $rc -ne 0 ]; then
  echo "FAIL: lintian ended with $rc"
  exit 1
fi
if grep -qE '^[EW]: ' <<<"$out"; then
  echo "FAIL: lintian reports errors or warnings"
  exit 1
fi
echo "lintian: no errors and no warnings"
