# bash completion for basefind: the options, and after -t, -s or neither a
# name in the tree of the installation that this basefind finds.  It asks the
# tool for the tree ("basefind -t" or "basefind -s", no name) and lists the
# entries of the folder named so far, folders with a "/" after them.
_basefind() {
  local cur=$2 tree option=-s entry i
  COMPREPLY=()
  if [[ $cur == -* ]]; then
    local options=(-t -s)
    ((COMP_CWORD == 1)) && options+=(--help --version)
    COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
    return
  fi
  case ${COMP_WORDS[1]} in --help | --version) return ;; esac # no name then
  for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do # -t anywhere else wins
    ((i != COMP_CWORD)) && [[ ${COMP_WORDS[i]} == -t ]] && option=-t
  done
  tree=$("${COMP_WORDS[0]}" "$option" 2>/dev/null) && [[ -d $tree ]] || return
  # An unquoted word as typed: drop the backslashes before blanks.
  [[ ${COMP_WORDS[COMP_CWORD]} == [\"\']* ]] || cur=${cur//\\/}
  for entry in "$tree/$cur"*; do
    [[ -e $entry ]] || continue
    [[ -d $entry ]] && entry+=/
    COMPREPLY+=("${entry#"$tree/"}")
  done
  # A folder takes no space after it, so that the next level can follow.
  if [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == */ ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}
# -o filenames: readline quotes the name it puts in, a blank as "\ ".
complete -o filenames -F _basefind basefind basefind.exe
