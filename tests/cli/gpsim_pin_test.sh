#!/usr/bin/env bash
# Moves each gpasm-built program of tests/data/gpasm/pin-*.asm with tarnwick-cli pin, runs the
# original and the moved image in gpsim for 100,000 cycles logging every write to PORTB and
# TRISB, and checks that the moved program writes, cycle for cycle, what the original writes with
# the two pins exchanged. The program writing port B from a table is refused, nothing written,
# and moved with --force.
# Usage: gpsim_pin_test.sh TARNWICK_CLI DATA_DIR. Exits 77 (skipped) without gpsim.
set -uo pipefail
cli=$(realpath "$1")
data=$(realpath "$2/gpasm")
if ! command -v gpsim >/dev/null; then
    echo "gpsim not found (Debian: gpsim): skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The writes to PORTB and TRISB in the first CYCLES cycles as "CYCLE REGISTER VALUE" lines,
# values in decimal. gpsim reads INHX8M, so an image in another layout is converted first.
writes() {
    local image=$1 cycles=$2 log=$work/run.log
    rm -f "$log"
    "$cli" convert "$image" --to INHX8M -o "$work/run.hex" || return
    printf 'load %s\nlog on %s\nlog w portb\nlog w trisb\nbreak c %d\nrun\nquit\n' \
        "$work/run.hex" "$log" "$cycles" >"$work/run.stc"
    (cd "$work" && timeout 120 gpsim -i -pp16f84 -S disable -c run.stc >/dev/null 2>&1)
    awk '/^0x/ { cycle = $1 }
         /^  Wrote: 0x[0-9A-Fa-f]+ to (portb|trisb)\(/ {
             register = $4; sub(/\(.*/, "", register)
             print cycle, register, $2 }' "$log" |
        while read -r cycle register value; do
            echo "$cycle $register $((16#${value#0x}))"
        done
}

# Each value with bits a and b exchanged.
exchanged() {
    local a=$1 b=$2 cycle register value
    while read -r cycle register value; do
        local bitA=$(((value >> a) & 1)) bitB=$(((value >> b) & 1))
        if [ "$bitA" -ne "$bitB" ]; then
            value=$((value ^ (1 << a) ^ (1 << b)))
        fi
        echo "$cycle $register $value"
    done
}

# The pin tarnwick-cli finds in an image.
pin_of() {
    "$cli" info "$1" | sed -n 's/^I\/O pin: RB\([0-7]\)$/\1/p'
}

# check_move NAME FROM TO [CYCLES]
check_move() {
    local name=$1 from=$2 to=$3 cycles=${4:-100000}
    local original=$data/$name.hex moved=$work/$name-moved.hex
    if [ "$(pin_of "$original")" != "$from" ]; then
        fail "$name: the pin found is not RB$from"
        return
    fi
    if ! "$cli" pin "$original" --to "$to" -o "$moved"; then
        fail "$name: the move from RB$from to RB$to was refused"
        return
    fi
    writes "$original" "$cycles" | exchanged "$from" "$to" >"$work/expected"
    writes "$moved" "$cycles" >"$work/actual"
    local count
    count=$(wc -l <"$work/expected")
    if [ "$count" -lt 5 ]; then
        fail "$name: only $count writes to port B in $cycles cycles"
    elif ! grep -q . "$work/actual" || ! diff -q "$work/expected" "$work/actual" >/dev/null; then
        fail "$name: moved from RB$from to RB$to, it does not write what the original writes with the pins exchanged"
        diff "$work/expected" "$work/actual" | head -10
    else
        echo "ok: $name, RB$from and RB$to exchanged over $count writes"
    fi
}

check_move pin-straddle-inhx8m 3 5
check_move pin-straddle-inhx16 3 5
check_move pin-bank-switch-inhx8m 3 5
check_move pin-multi-direction-inhx8m 3 5
check_move pin-second-pin-inhx8m 3 5
check_move pin-xorwf-toggle-inhx8m 3 6
check_move pin-keypad-inhx8m 3 7
# The earlier fixture, whose delay loop is longer.
check_move movwf-trisb-inhx8m 3 5 1000000

# Port B written from a table: refused, naming the MOVWF, and nothing written; --force moves.
table=$data/pin-table-inhx8m.hex
refused=$work/refused.hex
"$cli" pin "$table" --to 5 -o "$refused" 2>"$work/stderr"
status=$?
if [ "$status" -ne 1 ]; then
    fail "pin-table: exit $status, expected 1"
elif [ -e "$refused" ]; then
    fail "pin-table: an image was written although the move was refused"
elif ! grep -q "computed values at 000C" "$work/stderr"; then
    fail "pin-table: the refusal does not name address 000C: $(cat "$work/stderr")"
else
    echo "ok: pin-table refused: $(cat "$work/stderr")"
fi
if ! "$cli" pin "$table" --to 5 --force -o "$work/forced.hex" || [ "$(pin_of "$work/forced.hex")" != 5 ]; then
    fail "pin-table: --force did not move the pin"
else
    writes "$work/forced.hex" 100000 >"$work/forced"
    writes "$table" 100000 | exchanged 3 5 >"$work/expected"
    if [ "$(wc -l <"$work/forced")" -lt 20 ]; then
        fail "pin-table: the forced move writes port B less than 20 times"
    elif diff -q "$work/expected" "$work/forced" >/dev/null; then
        fail "pin-table: the forced move behaves as a proven one, so the refusal was needless"
    else
        echo "ok: pin-table moved with --force (and, as refused, not everywhere)"
    fi
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "every move behaves like the original with the pins exchanged"
