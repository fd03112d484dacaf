#!/bin/bash
# bck's bash completion offers the commands, each command's own options and
# the values of --level and --mode.
# Usage: bash_completion_test.sh COMPLETION_FILE
set -u
source "$1"

# Completes the words given (the last one is the word being typed).
complete_words() {
  COMP_WORDS=(bck "$@")
  COMP_CWORD=$#
  _bck
  echo "${COMPREPLY[*]}"
}

failures=0
expect() {
  local words=$1 want=$2 got
  # shellcheck disable=SC2086
  got=$(complete_words $words)
  if [[ " $got " != *" $want "* ]]; then
    echo "FAIL: 'bck $words' offers '$got', not '$want'" >&2
    failures=$((failures + 1))
  fi
}
refuse() {
  local words=$1 unwanted=$2 got
  # shellcheck disable=SC2086
  got=$(complete_words $words)
  if [[ " $got " == *" $unwanted "* ]]; then
    echo "FAIL: 'bck $words' offers '$unwanted'" >&2
    failures=$((failures + 1))
  fi
}

expect "re" restore
expect "--v" --version
expect "backup --ex" --exclude-from
expect "restore --st" --strip
expect "restore --mode ne" newer
expect "restore --mode ex" existing-newer
expect "backup --level m" max
# "--mode=ne" comes as three words: the option, "=" and the value so far.
expect "restore --mode = ne" newer
expect "restore --mode =" existing-newer
expect "backup --level = m" max
expect "list --in" --include
expect "list --lo" --long
expect "test --js" --json
expect "backup --ver" --verify
refuse "restore --" --json
refuse "list --" --mode
refuse "test --" --exclude
[ "$failures" -eq 0 ] && echo "completion offers what each command takes"
exit "$failures"
