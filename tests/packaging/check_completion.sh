#!/usr/bin/env bash
# The bash completion offers the commands, the options of a command and the profile codes
# that the program itself lists.
set -u
src=$1
bin=$2
[ -f /usr/share/bash-completion/bash_completion ] ||
  { echo "bash-completion is missing (./build.sh test installs it)"; exit 1; }
exec bash --norc --noprofile -c '
set -u
src=$1; bin=$2
export PATH="$bin:$PATH"
settings=$(mktemp -d)
trap "rm -rf \"$settings\"" EXIT
export XDG_CONFIG_HOME=$settings
source /usr/share/bash-completion/bash_completion
source "$src/data/completion/vekrip"
status=0
complete_line() { # words...; sets REPLY to the sorted completions of the last word
  COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _vekrip vekrip "${COMP_WORDS[$COMP_CWORD]}" "${COMP_WORDS[$((COMP_CWORD - 1))]}"
  REPLY=$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")
}
expect() { # what, expected, got
  if [ "$2" != "$3" ]; then echo "$1: expected [$2], got [$3]"; status=1; fi
}
complete_line vekrip ""
expect "commands" "convert help libs play probe profiles rip set-param titles transcode version " "$REPLY"
complete_line vekrip r
expect "r..." "rip " "$REPLY"
complete_line vekrip convert --p
expect "convert --p" "--profile " "$REPLY"
codes=$(vekrip profiles | sed -n "s/^[* ] *\([0-9][0-9]*\)  .*/\1/p" | sort | tr "\n" " ")
[ -n "$codes" ] || { echo "vekrip profiles listed no code"; status=1; }
complete_line vekrip rip /dev/sr0 --profile ""
expect "profile codes" "$codes" "$REPLY"
complete_line vekrip rip /dev/sr0 --profile 28
expect "profile codes 28..." "$(printf "%s\n" $codes | grep "^28" | tr "\n" " ")" "$REPLY"
complete_line vekrip set-param 0 vid
expect "set-param names" "video-bitrate video-encoder video-size " "$REPLY"
[ $status -eq 0 ] && echo "completion offers $(echo $codes | wc -w) profile codes"
exit $status
' check_completion "$src" "$bin"
