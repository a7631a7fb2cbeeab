#!/usr/bin/env zsh
# The zsh completion of tarnwick-cli, run by zsh's own completion system in a pseudo-terminal:
# each line typed so far and the words a Tab offers. Usage: zsh -f THIS COMPLETIONS_FOLDER
zmodload zsh/zpty
folder=$(mktemp -d)
trap 'zpty -d z 2>/dev/null; rm -rf $folder' EXIT
cd $folder && touch ab.hex a.Asm && mkdir sub

# The words offered for a line: compadd is wrapped to print what each call would offer.
offered() {
    zpty z zsh -f -i
    zpty -w z "fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D; PROMPT=''"
    zpty -w z 'compadd() { local -a h; builtin compadd -O h "$@"; (( $#h )) && print -r -- "HITS:${(pj:\t:)h}" }'
    zpty -w z 'bindkey "^I" complete-word; print READY'
    local line
    while zpty -r z line; do [[ $line == READY* ]] && break; done
    zpty -w z "$2"$'\t'
    zpty -w z $'\C-u print DONE'
    local -a words
    while zpty -r z line; do
        [[ $line == DONE* ]] && break
        [[ $line == *HITS:* ]] && words+=(${(ps:\t:)${${line#*HITS:}%%$'\r'*}})
    done
    zpty -d z
    print -r -- ${(j:|:)${(ou)words}}
}

failures=0
check() {
    local got=$(offered $completions $2)
    if [[ $got != $1 ]]; then
        print -r -- "FAIL: '$2' gave '$got', expected '$1'"
        (( failures++ ))
    fi
}

completions=$1
check 'config|convert|disasm|hexkey|info|keycode|patch|pin|verify' 'tarnwick-cli '
check 'config|convert' 'tarnwick-cli con'
check 'INHX16|INHX8M' 'tarnwick-cli convert x.hex --to '
check 'INHX16|INHX8M' 'tarnwick-cli convert x.hex --to='
check '0|1|2|3|4|5|6|7' 'tarnwick-cli pin x.hex --to '
check '--chip|--cp|--help|--json|--osc|--pwrt|--wdt' 'tarnwick-cli config x.hex --'
check '--chip|--help|--json' 'tarnwick-cli info x.hex --'
check '16c84|16f83|16f84|16f84a' 'tarnwick-cli info x.hex --chip '
check '16c84|16f83|16f84|16f84a' 'tarnwick-cli config x.hex --chip='
check 'off|on' 'tarnwick-cli config x.hex --wdt '
check 'HS|LP|RC|XT' 'tarnwick-cli config x.hex --osc '
check '--json' 'tarnwick-cli verify --j'
check '0|1|2|3|4|5|6' 'tarnwick-cli keycode A5 '
check 'a.Asm|ab.hex' 'tarnwick-cli info a'
check 'a.Asm' 'tarnwick-cli disasm x.hex -o a.'

if (( failures > 0 )); then
    print "$failures failures"
    exit 1
fi
print "all completions as expected"
