#!/usr/bin/env bash
# Times tarnwick-cli against the peer tools a user would pick instead, on the test images.
#   scripts/compare.sh [RUNS]     default 15 runs of each command
# Each pair of commands runs alternately, RUNS times each, so both see the same machine load
# (bench/alternate_runs: each run timed from its spawn to its exit, with no shell in between).
# Prints the median wall time of each, one ratio per job (tarnwick-cli / peer: below 1 is faster)
# and the peak memory of each command. Without a built tarnwick-cli it times the peers alone.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-15}"

peer_packages=(srecord gputils time)
missing=()
for package in "${peer_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

scripts/build-release.sh >/dev/null
release="${TARNWICK_RELEASE_BUILD_DIR:-build-release}"
work="$release/compare"
rm -rf "$work"
mkdir -p "$work/images"
"$release/bench/make_test_images" "$work/images"

cli="${TARNWICK_CLI:-}"
if [ -z "$cli" ]; then
    for candidate in "$release/src/tarnwick-cli" build/src/tarnwick-cli; do
        if [ -x "$candidate" ]; then
            cli="$candidate"
            break
        fi
    done
fi
if [ -n "$cli" ]; then
    echo "tarnwick-cli: $cli"
else
    echo "tarnwick-cli is not built yet (looked in $release/src and build/src): timing the peers alone."
fi
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
     "load $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each; times are medians."

# Peak resident memory of one run, in KiB.
peak_kib() {
    /usr/bin/time -f '%M' bash -c "exec $1" 2>&1 >/dev/null | tail -1
}

milliseconds() {
    awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'
}

# srecord warns once per byte that a later record sets again; the large images repeat program
# memory, and millions of warning lines would time the terminal, not the tool.
srec_quiet="-redundant-bytes=ignore -disable-sequence-warnings"

# job | layouts | peer | peer command | tarnwick-cli command. {in} is the image, {out} an output
# file, {fmt} srecord's name of the image's layout and {other} that of the other layout.
jobs=(
    "verify|inhx8m inhx16|srec_info|srec_info $srec_quiet {in} {fmt}|{cli} verify {in}"
    "info|inhx8m inhx16|srec_info|srec_info $srec_quiet {in} {fmt}|{cli} info {in}"
    "verify|inhx8m inhx16|srec_cat pass|srec_cat $srec_quiet {in} {fmt} -o {out} {fmt}|{cli} verify {in}"
    "convert|inhx8m inhx16|srec_cat|srec_cat $srec_quiet {in} {fmt} -o {out} {other}|{cli} convert {in} > {out}"
    "convert -o|inhx8m inhx16|srec_cat|srec_cat $srec_quiet {in} {fmt} -o {out} {other}|{cli} convert {in} -o {out}"
    "disasm|inhx8m|gpdasm|gpdasm -p p16c84 {in} > {out}|{cli} disasm {in} > {out}"
    "disasm -o|inhx8m|gpdasm|gpdasm -p p16c84 {in} > {out}|{cli} disasm {in} -o {out}"
)
# "convert" and "disasm" write the result as the peer does, into a file through standard output
# or the peer's -o; "convert -o" and "disasm -o" write it as a save does: a temporary file,
# fsync, rename and an fsync of the folder, which the peers do not do.

# A command of the jobs table for the current image, as alternate_runs takes it: "CMD > FILE"
# becomes "--stdout FILE CMD". $2 names its output file.
expand() {
    local command="$1"
    command="${command//\{in\}/$image}"
    command="${command//\{out\}/$work/out-$2}"
    command="${command//\{fmt\}/$fmt}"
    command="${command//\{other\}/$other}"
    command="${command//\{cli\}/$cli}"
    if [[ "$command" == *" > "* ]]; then
        echo "--stdout ${command##* > } ${command% > *}"
    else
        echo "$command"
    fi
}

# The command line of an expanded command, for the peak-memory run.
shell_form() {
    if [[ "$1" == "--stdout "* ]]; then
        local rest="${1#--stdout }"
        echo "${rest#* } > ${rest%% *}"
    else
        echo "$1"
    fi
}

timer="$release/bench/alternate_runs"

printf '%-10s %-14s %-20s %10s %10s %7s %10s %10s %10s\n' job peer image "peer ms" "ours ms" ratio \
    "image KiB" "peer KiB" "ours KiB"
for job in "${jobs[@]}"; do
    IFS='|' read -r name layouts peer peer_template ours_template <<<"$job"
    for shape in chip largest widest; do
        for layout in $layouts; do
            image="$work/images/$shape-$layout.hex"
            if [ "$layout" = inhx8m ]; then fmt=-Intel other=-INtel_HeX_16; else fmt=-INtel_HeX_16 other=-Intel; fi
            peer_command="$(expand "$peer_template" peer)"
            ours_command="$(expand "$ours_template" ours)"
            # Word splitting of the commands is meant: the paths hold no blanks.
            # shellcheck disable=SC2086
            if [ -n "$cli" ]; then
                mapfile -t medians < <("$timer" "$runs" $peer_command --and $ours_command)
            else
                mapfile -t medians < <("$timer" "$runs" $peer_command)
            fi
            image_kib=$(( $(stat -c %s "$image") / 1024 ))
            peer_ms="crashed" peer_kib="-"
            if [ "${medians[0]}" != failed ]; then
                peer_ms="$(milliseconds "${medians[0]}")"
                peer_kib="$(peak_kib "$(shell_form "$peer_command")")"
            fi
            ours_ms="-" ours_kib="-" ratio="-"
            if [ -n "$cli" ]; then
                ours_ms="crashed"
                if [ "${medians[1]}" != failed ]; then
                    ours_ms="$(milliseconds "${medians[1]}")"
                    ours_kib="$(peak_kib "$(shell_form "$ours_command")")"
                    [ "$peer_ms" != crashed ] && ratio="$(awk -v a="$ours_ms" -v b="$peer_ms" 'BEGIN { printf "%.2f", a / b }')"
                fi
            fi
            printf '%-10s %-14s %-20s %10s %10s %7s %10s %10s %10s\n' "$name" "$peer" "$shape-$layout" \
                "$peer_ms" "$ours_ms" "$ratio" "$image_kib" "$peer_kib" "$ours_kib"
        done
    done
done
echo "Targets: ratio at most 0.25 on the largest and widest images, at most 1 on the chip-size ones;"
echo "peak memory of tarnwick-cli at most twice the image plus 8 MiB."
