#!/usr/bin/env bash
# Asks the bash completion of corvane-cli what it offers for a table of
# command lines, as bash does on TAB. Exit 77 (skipped, reason on standard
# output) without the bash-completion package.
#
# completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$1
library=/usr/share/bash-completion/bash_completion
if [ ! -r "$library" ]; then
    echo "skipped: $library is missing (scripts/deps installs bash-completion)"
    exit 77
fi
# shellcheck disable=SC1090
source "$library"
# shellcheck disable=SC1090
source "$completion"
# Outside a real TAB press bash refuses compopt; what it sets is not asked here.
compopt() { :; }

work=$(mktemp -d /tmp/corvane-completion-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir folder && touch design.json tasks.jsonl clip.mp4 people.csv

# What TAB offers at the end of LINE, sorted, one blank between words.
offered() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _corvane_cli corvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

failures=0
while IFS='|' read -r line want; do
    got=$(offered "$line")
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$line' offered '$got', expected '$want'"
        failures=$((failures + 1))
    fi
done <<'CASES'
corvane-cli |--help --version convert formats options plan probe render report
corvane-cli convert --j|--jobs=
corvane-cli plan --out |design.json folder tasks.jsonl
corvane-cli convert --rec|--recipients=
corvane-cli convert --recipients |folder people.csv
corvane-cli render --recipient |
corvane-cli formats M|MKV MKV\ AV1 MOV MOV\ ProRes MP4 MP4\ HEVC MPG
corvane-cli formats --|--json
corvane-cli pr|probe
corvane-cli --v|--version
corvane-cli probe --|-- --json
corvane-cli render --|-- --design= --no-effects --rate= --recipient= --time=
corvane-cli convert --pro|--profile=
corvane-cli convert --profile |design.json folder tasks.jsonl
corvane-cli options --design=|design.json folder tasks.jsonl
corvane-cli render --time |
corvane-cli probe |clip.mp4 design.json folder people.csv tasks.jsonl
CASES
[ "$failures" -eq 0 ] || exit 1
echo "every completion case passed"
