#!/bin/bash
# The bash completion file, driven as bash drives it (COMP_WORDS, COMP_CWORD), against the
# built binary; then every run of the binary that completion makes is traced, to show that
# pressing Tab opens nothing in the directory it is pressed in, nor a reader along PATH.
# Arguments: the vxqinst binary, the completion file.
set -u
binary=$(realpath "$1")
completion=$(realpath "$2")
failures=0

# shellcheck source=/dev/null
source "$completion"

# compopt works only while bash completes; here it records what the completion asked for.
compopt() {
  local IFS=" "
  COMPOPT="$*"
}

# The replies for a command line whose last word is being completed, one a line.
replies() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  COMPOPT=
  _vxqinst
  ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
}

# expect_paths "what" words...: no reply of its own, and bash told to complete a path.
expect_paths() {
  local what=$1
  shift
  local got
  got=$(replies "$@")
  replies "$@" >/dev/null
  if [[ -n $got || $COMPOPT != "-o default" ]]; then
    printf 'FAIL %s\n  words: %s\n  want: a path\n  got:  %s (compopt %s)\n' "$what" "$*" \
      "${got//$'\n'/ }" "$COMPOPT"
    failures=$((failures + 1))
  fi
}

# expect "what" "expected replies, one a line" words...
expect() {
  local what=$1 want=$2
  shift 2
  local got
  got=$(replies "$@")
  if [[ $got != "$want" ]]; then
    printf 'FAIL %s\n  words: %s\n  want: %s\n  got:  %s\n' "$what" "$*" "${want//$'\n'/ }" \
      "${got//$'\n'/ }"
    failures=$((failures + 1))
  fi
}

options=$'--describe'
expect "an option from its start" "$options" "$binary" --desc
expect "the short help" "-h" "$binary" -h
all_options=$(replies "$binary" -)
for option in -h --help --version --export --import --get --set --list --describe; do
  grep -qx -- "$option" <<<"$all_options" || {
    echo "FAIL option $option is not offered: ${all_options//$'\n'/ }"
    failures=$((failures + 1))
  }
done
expect "a name after --get" $'keys.word-left.primary\nkeys.word-left.secondary' \
  "$binary" --get keys.word-l
expect "a further name of --get" $'keys.word-left.primary\nkeys.word-left.secondary' \
  "$binary" --get options.use-tag-lines keys.word-l
expect "the other spelling of a section" $'colours.menu-text\ncolours.menu-text-mono' \
  "$binary" --describe colors.menu-t
expect "the other spelling of a section before its dot" "$(replies "$binary" --get colours)" \
  "$binary" --get color
expect "a name of --set takes its =" $'colours.menu-text=\ncolours.menu-text-mono=' \
  "$binary" --set colours.menu-t
expect "a further name of --set" "options.use-tag-lines=" \
  "$binary" --set palette.border=1 options.use-tag
expect "a prefix of --list" "palette.border" "$binary" --list palette.b
expect "--list=PREFIX, split at =" "palette.border" "$binary" --list = palette.b
expect "nothing after the prefix of --list" "" "$binary" --list palette.b ''
expect "only one name for --describe" "" "$binary" --describe palette.border pal
expect "no value guessed after NAME=" "" "$binary" --set options.use-tag-lines = ''
expect "no name that is none" "" "$binary" --list zzz
expect "the step of --restore" $'bak\nfirst' "$binary" --restore ''
expect "one step of --restore" "first" "$binary" --restore f
expect_paths "the directory after the step of --restore" "$binary" --restore bak rea
# vxqinst takes an operand of --get or --set that is no name as the directory.
expect_paths "the directory after the names of --get" "$binary" --get options.use-tag-lines rea
expect_paths "the directory after the assignments of --set" \
  "$binary" --set options.use-tag-lines = yes rea
expect_paths "a directory named like no setting" "$binary" --get zzz
expect_paths "the file of --import" "$binary" --import ''
expect "the name of --describe is never a path" "" "$binary" --describe zzz
replies "$binary" --describe zzz >/dev/null
[[ $COMPOPT != "-o default" ]] || {
  echo "FAIL a word after --describe completes as a path"
  failures=$((failures + 1))
}
count=$(replies "$binary" --list '' | wc -l)
[[ $count == 582 ]] || {
  echo "FAIL --list offers $count names, not every one"
  failures=$((failures + 1))
}

# Every run completion makes goes through a tracer; the runs happen in a directory that
# holds a reader's files as FIFOs, which would hang an open, with another along PATH.
if [[ -x /usr/bin/strace ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/here" "$work/onpath" "$work/logs"
  for name in VX.EXE VXMAIN.CFG VXEXTED.CFG VX.HLP VXQINST.HLP; do
    mkfifo "$work/here/$name" "$work/onpath/$name"
  done
  cat >"$work/traced" <<TRACED
#!/bin/bash
ASAN_OPTIONS=detect_leaks=0 exec /usr/bin/timeout 20 /usr/bin/strace -f -qq -e trace=%file -o "$work/logs/run.\$\$" \
  "$binary" "\$@"
TRACED
  chmod +x "$work/traced"
  (
    cd "$work/here" || exit 1
    export PATH="$work/onpath:/usr/bin:/bin"
    replies "$work/traced" --get keys.word-l >/dev/null
    replies "$work/traced" --set colours.menu >/dev/null
    replies "$work/traced" -- >/dev/null
  )
  runs=$(ls "$work/logs" | wc -l)
  [[ $runs -ge 3 ]] || {
    echo "FAIL completion ran the binary $runs times"
    failures=$((failures + 1))
  }
  # The path each call names (after a directory descriptor, if any); a relative one, or one
  # inside either directory, is a file that completion made the binary touch.
  touched=$(sed -nE 's/^[0-9]+ +([a-z0-9_]+)\((AT_FDCWD, |[0-9]+, )?"([^"]*)".*/\1 \3/p' \
    "$work"/logs/* | grep -v '^execve ' | grep -E '^[a-z0-9_]+ ([^/]|'"$work"'/(here|onpath))')
  if [[ -n $touched ]]; then
    printf 'FAIL completion touched files:\n%s\n' "$touched"
    failures=$((failures + 1))
  fi
else
  echo "strace is not installed: the trace part is skipped"
fi

((failures == 0)) && echo "all completion cases passed"
exit $((failures > 0))
