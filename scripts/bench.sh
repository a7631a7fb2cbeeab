#!/usr/bin/env bash
# Builds for timing and runs the core benchmarks on the test images (bytes per second).
#   scripts/bench.sh [Google Benchmark options]   e.g. --benchmark_filter=verify
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-release.sh
exec "${TARNWICK_RELEASE_BUILD_DIR:-build-release}/bench/core_bench" "$@"
