#!/usr/bin/env bash
# Runs the fuzzers for longer than the test command does.
#   scripts/fuzz.sh [SECONDS [NAME...]]   default: every fuzzer, 600 seconds each
# New inputs collect in build-asan/fuzz/NAME-corpus; a crash leaves its input in build-asan/fuzz/
# and stops the run. To keep what was found, merge it into the seeds:
#   build-asan/fuzz/NAME_fuzzer -merge=1 fuzz/corpus/NAME build-asan/fuzz/NAME-corpus
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build-sanitized.sh

build_dir="${TARNWICK_ASAN_BUILD_DIR:-build-asan}"
seconds="${1:-600}"
shift || true
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for source in fuzz/*_fuzzer.cpp; do
        name="$(basename "$source" _fuzzer.cpp)"
        names+=("$name")
    done
fi
for name in "${names[@]}"; do
    dictionary=()
    [ -f "fuzz/$name.dict" ] && dictionary=(-dict="fuzz/$name.dict")
    mkdir -p "$build_dir/fuzz/$name-corpus"
    echo "== $name: $seconds s"
    "$build_dir/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build_dir/fuzz/$name-" "${dictionary[@]}" \
        "$build_dir/fuzz/$name-corpus" "fuzz/corpus/$name"
done
