#!/usr/bin/env bash
# Times how long the programs take to start and finish a small job, as whole processes, for two
# builds side by side: each run of one build alternates with a run of the other, so both see the
# same machine load (bench/alternate_runs, built here on its own).
#   scripts/startup.sh DIR_A DIR_B [RUNS]    default 200 runs of each command
# DIR_*: a build folder (its src/ holds the programs) or a folder holding tarnwick-cli and
# tarnwick. Prints the median wall time of each command in each build, B / A, and the load
# average before and after. The window program starts on the offscreen platform, so no display
# is needed: --version creates the application, loading Qt and its platform plugin, and leaves.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: scripts/startup.sh DIR_A DIR_B [RUNS]" >&2; exit 2; }
runs="${3:-200}"

program_in() {
    if [ -x "$1/src/$2" ]; then echo "$1/src/$2"; elif [ -x "$1/$2" ]; then echo "$1/$2"; else
        echo "no $2 in $1 or $1/src" >&2; exit 2; fi
}
a_cli=$(program_in "$1" tarnwick-cli) b_cli=$(program_in "$2" tarnwick-cli)
a_window=$(program_in "$1" tarnwick) b_window=$(program_in "$2" tarnwick)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 bench/alternate_runs.cpp -o "$work/alternate_runs"

echo "A: $1   B: $2   $runs runs each, medians; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-48s %10s %10s %7s\n' command "A µs" "B µs" "B / A"
image=examples/blink-inhx8m.hex
export QT_QPA_PLATFORM=offscreen
# command | arguments after the program
jobs=("tarnwick-cli --version|cli|--version"
      "tarnwick-cli info $image|cli|info $image"
      "tarnwick --version (offscreen)|window|--version")
for job in "${jobs[@]}"; do
    IFS='|' read -r name which arguments <<<"$job"
    if [ "$which" = cli ]; then a=$a_cli b=$b_cli; else a=$a_window b=$b_window; fi
    # The arguments hold no blanks of their own: splitting them is meant.
    # shellcheck disable=SC2086
    mapfile -t medians < <("$work/alternate_runs" "$runs" "$a" $arguments --and "$b" $arguments)
    ratio="-"
    if [ "${medians[0]}" != failed ] && [ "${medians[1]}" != failed ]; then
        ratio=$(awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { printf "%.3f", b / a }')
    fi
    printf '%-48s %10s %10s %7s\n' "$name" "${medians[0]}" "${medians[1]}" "$ratio"
done
echo "load afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
