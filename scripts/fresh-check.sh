#!/usr/bin/env bash
# Tries the README's commands on a minimal Debian 12, as a bare machine would run them: a tree
# made with debootstrap --variant=minbase from the mirror this machine's apt uses, this working
# tree copied in (without build directories), the one first step the README names, then
# `make run` in a pseudo-terminal until the main menu shows (and Q to quit), then `make test`,
# which must pass and skip no test, then `make deb` and lintian, which must find nothing.
# Needs root: debootstrap, chroot and the mounts.
# The base system is cached as a tarball under build/fresh-check, so a rerun downloads only
# what the README's commands install; the tree itself is made anew each time.
# JOBS, when set, is handed to both commands (the Makefile's own default is every core).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
work=$src/build/fresh-check
root=$work/root
tarball=$work/bookworm-minbase.tar.gz
tmux_socket=vxq-fresh-check-$$
cleanup_tree=false
# How long make run may take to install, build and show the menu, and make test to finish.
run_limit=3600
test_limit=5400

say() { printf 'fresh-check: %s\n' "$*"; }
fail() {
  say "FAILED: $*" >&2
  exit 1
}

# The mount points at or below the tree, deepest first, from this process's mount table.
mounts_below() {
  awk -v root="$root" '{ p = $5; gsub(/\\040/, " ", p); if (p == root || index(p, root "/") == 1) print p }' \
    /proc/self/mountinfo | sort -r
}

# Ends what still runs inside the tree (our own make run and make test, and their children):
# every process whose root directory is the tree.
stop_processes_in_tree() {
  local pid link
  for pid in /proc/[0-9]*; do
    link=$(readlink "$pid/root" 2>/dev/null) || continue
    [ "$link" = "$root" ] && kill -KILL "${pid#/proc/}" 2>/dev/null
  done
  return 0
}

cleanup() {
  local rc=$? m
  trap - EXIT INT TERM HUP
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  stop_processes_in_tree
  for m in $(mounts_below); do
    umount "$m" 2>/dev/null || umount -l "$m" || say "could not unmount $m" >&2
  done
  if [ -n "$(mounts_below)" ]; then
    say "still mounted under $root:" >&2
    mounts_below >&2
    rc=1
  elif $cleanup_tree; then
    rm -rf --one-file-system "$root"
  fi
  exit "$rc"
}

[ "$(id -u)" -eq 0 ] || fail "debootstrap, chroot and mounts need root"
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

bash "$src/scripts/install-deps.sh" --fresh-check
mkdir -p "$work"

# The Debian mirror this machine's apt takes bookworm from.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm' 'Origin: Debian' \
  'Created-By: Packages' 2>/dev/null | head -n 1)
[ -n "$mirror" ] || fail "no Debian bookworm mirror in this machine's apt sources (run apt-get update)"
say "mirror $mirror"

if [ ! -s "$tarball" ]; then
  say "downloading the minimal base system into $tarball"
  rm -rf "$work/tarball-tree"
  debootstrap --variant=minbase --make-tarball="$tarball.part" bookworm "$work/tarball-tree" \
    "$mirror" >"$work/make-tarball.log" 2>&1 || fail "debootstrap --make-tarball: see $work/make-tarball.log"
  mv "$tarball.part" "$tarball"
  rm -rf "$work/tarball-tree"
fi

# An earlier run that was killed may have left its mounts: never delete through them.
for m in $(mounts_below); do umount "$m" || umount -l "$m"; done
[ -z "$(mounts_below)" ] || fail "$root is still mounted"
rm -rf --one-file-system "$root"
say "making the minimal tree in $root"
debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$root" "$mirror" \
  >"$work/debootstrap.log" 2>&1 || fail "debootstrap: see $work/debootstrap.log"

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t sysfs sysfs "$root/sys"

say "copying the working tree to /root/vxqinst"
mkdir -p "$root/root/vxqinst"
tar -C "$src" --exclude=./.git --exclude='./build' --exclude='./build-*' --exclude=./.cache -cf - . |
  tar -C "$root/root/vxqinst" -xf -

# A login's environment, not this one's; JOBS only when the caller set it.
in_tree=(chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm-256color
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${JOBS:+JOBS=$JOBS})

# The README's first step on a bare machine.
say "apt-get update && apt-get install -y make"
"${in_tree[@]}" sh -c 'apt-get update && apt-get install -y make' >"$work/make-install.log" 2>&1 ||
  fail "installing make: see $work/make-install.log"

say "make run (log: $work/make-run.log)"
rm -f "$root/root/make-run.rc" "$work/make-run.log"
# The pane waits for a line until its output is logged, then runs make run on the pane's
# terminal itself (through a pipe the program would have no terminal to take over).
cat >"$work/make-run-pane.sh" <<PANE
read -r go
$(printf '%q ' "${in_tree[@]}") sh -c 'cd /root/vxqinst && make run; echo \$? >/root/make-run.rc'
exec sleep 100000
PANE
tmux -L "$tmux_socket" new-session -d -s fresh -x 80 -y 25 "bash $(printf '%q' "$work/make-run-pane.sh")"
tmux -L "$tmux_socket" pipe-pane -t fresh "cat >>$(printf '%q' "$work/make-run.log")"
tmux -L "$tmux_socket" send-keys -t fresh Enter
menu_seen=false
for ((t = 0; t < run_limit; t += 2)); do
  sleep 2
  screen_text=$(tmux -L "$tmux_socket" capture-pane -p -t fresh 2>/dev/null || true)
  if ! $menu_seen && grep -q 'Vexmail Installation Program' <<<"$screen_text" &&
    grep -q 'Quit' <<<"$screen_text"; then
    menu_seen=true
    say "the main menu shows; quitting with Q"
    tmux -L "$tmux_socket" send-keys -t fresh Q
  fi
  [ -e "$root/root/make-run.rc" ] && break
done
[ -e "$root/root/make-run.rc" ] || fail "make run did not end within ${run_limit}s; its screen:
$screen_text"
run_rc=$(cat "$root/root/make-run.rc")
$menu_seen || fail "make run ended ($run_rc) without showing the menu; its screen:
$(tmux -L "$tmux_socket" capture-pane -p -t fresh)"
[ "$run_rc" = 0 ] || fail "make run ended with $run_rc after the menu; see $work/make-run.log"
tmux -L "$tmux_socket" kill-server

say "make test (log: $work/make-test.log)"
test_rc=0
timeout "$test_limit" "${in_tree[@]}" sh -c 'cd /root/vxqinst && make test' \
  </dev/null >"$work/make-test.log" 2>&1 || test_rc=$?
grep -E '^[0-9]+% tests passed|tests failed out of' "$work/make-test.log" | tail -n 1 || true
[ "$test_rc" = 0 ] || fail "make test ended with $test_rc; see $work/make-test.log"

# CTest lists every test that did not run at the end: "NN - name (Skipped)", or (Not Run),
# or (Disabled).
mapfile -t not_run < <(sed -n 's/^[[:space:]]*[0-9]* - \(.* (\(Skipped\|Not Run\|Disabled\))\)$/\1/p' \
  "$work/make-test.log")
[ ${#not_run[@]} -eq 0 ] || fail "make test did not run: ${not_run[*]}"

# The package as Debian's checker sees it: nothing to report. (Lintian's own advice against
# running as root is not about the package: --allow-root leaves it out.)
say "make deb && lintian build/vxqinst_*.deb (log: $work/make-deb.log)"
lintian_out=$("${in_tree[@]}" sh -c \
  'cd /root/vxqinst && make deb >/root/make-deb.log 2>&1 && lintian --allow-root build/vxqinst_*.deb' \
  </dev/null 2>&1) || fail "make deb or lintian failed: $lintian_out; see $work/make-deb.log"
cp "$root/root/make-deb.log" "$work/make-deb.log"
[ -z "$lintian_out" ] || fail "lintian reports:
$lintian_out"
say "passed: make run showed the menu and quit, make test passed and skipped nothing," \
  "lintian found nothing in the package"
# A failed run keeps its tree to look into; a passed one leaves only the logs and the cache.
cleanup_tree=true
