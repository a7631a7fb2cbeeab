#!/usr/bin/env bash
# Sets up, builds, checks the Debian package and runs every test through ctest; then runs the
# whole suite again built with AddressSanitizer and UndefinedBehaviorSanitizer, where the fuzzers
# also run for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/package-check.sh
ctest --test-dir "${TARNWICK_BUILD_DIR:-build}" --output-on-failure -j2

scripts/build-sanitized.sh
ctest --test-dir "${TARNWICK_ASAN_BUILD_DIR:-build-asan}" --output-on-failure -j2
