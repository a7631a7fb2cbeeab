#!/usr/bin/env bash
# Sets up, builds and runs every test through ctest, then checks the Debian package; then runs
# the whole suite again built with AddressSanitizer and UndefinedBehaviorSanitizer, where the
# fuzzers also run for a bounded time. Every step runs even when one before it failed, so one
# failure hides no other; the script fails when any step did.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=()
step() {
    echo "== $*"
    "$@" || failed+=("$*")
}

scripts/setup.sh || { echo "FAILED: scripts/setup.sh" >&2; exit 1; }
step ctest --test-dir "${TARNWICK_BUILD_DIR:-build}" --output-on-failure -j2
step scripts/package-check.sh --install
if step scripts/build-sanitized.sh; then
    step ctest --test-dir "${TARNWICK_ASAN_BUILD_DIR:-build-asan}" --output-on-failure -j2
fi

if [ ${#failed[@]} -ne 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "Every step passed."
