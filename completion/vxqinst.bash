# bash completion for vxqinst: its options, the setting names after --get, --set,
# --describe and --list, and the step after --restore. The names come from "vxqinst --list"
# and the options from "vxqinst --help"; neither opens a file, so pressing Tab reads
# nothing in the directory it is pressed in, whoever presses it. FILE and DIR complete as
# paths, as usual.

_vxqinst() {
  local cmd=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]} i=$((COMP_CWORD - 1))
  COMPREPLY=()
  # Where = breaks words, --list=PREFIX and NAME=VALUE arrive as three words: the left
  # side, "=", the right side (or "=" itself while nothing follows it yet).
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]]; then
    ((i--))
    prev=${COMP_WORDS[i]}
  fi
  if [[ ${COMP_WORDS[COMP_CWORD]} == = || ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    # The value of --set NAME=VALUE: nothing to offer without reading the reader.
    [[ $prev != -* ]] && return
  fi

  if [[ $cur == -* ]]; then
    local options
    options=$("$cmd" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)
    COMPREPLY=($(compgen -W "-h $options" -- "$cur"))
    return
  fi

  # The option this word belongs to: the nearest one before it.
  local option=
  for (( ; i > 0; i--)); do
    if [[ ${COMP_WORDS[i]} == -* ]]; then
      option=${COMP_WORDS[i]}
      break
    fi
  done
  local names=0
  case $option in
    --get | --set) names=1 ;;
    --describe | --list) [[ $prev == "$option" ]] && names=1 ;;
  esac
  # A word that starts like a path is the directory, as vxqinst itself takes it.
  if ((names)) && [[ $cur != */* && $cur != .* && $cur != '~'* ]]; then
    local IFS=$'\n'
    if [[ $option == --set ]]; then
      # A name with its "="; the value follows without a blank.
      COMPREPLY=($("$cmd" --list="$cur" 2>/dev/null | sed 's/$/=/'))
      ((${#COMPREPLY[@]})) && compopt -o nospace 2>/dev/null
    else
      COMPREPLY=($("$cmd" --list="$cur" 2>/dev/null))
    fi
    # After --get and --set a word that starts no name is the directory, as vxqinst
    # takes it; the name of --describe and the prefix of --list are never one.
    ((${#COMPREPLY[@]})) && return
    [[ $option == --get || $option == --set ]] || return
  fi
  # The step of --restore comes first, then the directory.
  if [[ $option == --restore && $prev == --restore ]]; then
    COMPREPLY=($(compgen -W "bak first" -- "$cur"))
    ((${#COMPREPLY[@]})) && return
  fi
  # --list takes nothing more; the other words are files and directories.
  [[ $option == --list ]] && return
  compopt -o default 2>/dev/null
}

complete -F _vxqinst vxqinst
