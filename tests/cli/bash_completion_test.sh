#!/usr/bin/env bash
# The bash completion of tarnwick-cli: each line typed so far and the words it must offer.
set -u
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch "a b.hex" "a.Asm" && mkdir sub

failures=0
# check "EXPECTED WORDS" WORD... : the last word is the one being completed.
check()
{
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tarnwick_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '${COMP_WORDS[*]}' gave '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
}

check "verify" tarnwick-cli ver
check "config|convert" tarnwick-cli con
check "--help|--version" tarnwick-cli --
check "--json" tarnwick-cli verify --j
check "--errors|--help|--json" tarnwick-cli verify x.hex --
check "gnu" tarnwick-cli verify --errors ""
check "--chip|--cp|--help|--json|--osc|--pwrt|--wdt" tarnwick-cli config x.hex --
check "--help|--json|--to|-o" tarnwick-cli convert x.hex -
check "--force|--help|--json|--to|-o" tarnwick-cli pin x.hex -
check "--chip|--cp|--help|--json|--osc|--pwrt|--wdt|-o" tarnwick-cli config x.hex -
check "INHX16|INHX8M" tarnwick-cli convert x.hex --to ""
check "INHX16" tarnwick-cli convert x.hex --to = INHX1
check "INHX16|INHX8M" tarnwick-cli convert x.hex --to =
check "0|1|2|3|4|5|6|7" tarnwick-cli pin x.hex --to ""
check "HS|LP|RC|XT" tarnwick-cli config x.hex --osc ""
check "--chip|--help|--json" tarnwick-cli info x.hex -
check "16c84|16f83|16f84|16f84a" tarnwick-cli info x.hex --chip ""
check "16f83|16f84|16f84a" tarnwick-cli config x.hex --chip = 16f
check "off|on" tarnwick-cli config x.hex --cp o
check "a b.hex|a.Asm" tarnwick-cli verify a
check "a b.hex|a.Asm|sub" tarnwick-cli info a.Asm ""
check "a.Asm" tarnwick-cli disasm x.hex -o a.
check "--help" tarnwick-cli keycode ""
check "" tarnwick-cli frobnicate ""

if ((failures > 0)); then
    echo "$failures failures"
    exit 1
fi
echo "all completions as expected"
