#!/usr/bin/env bash
# Configures and builds an optimised build for timing into build-release/: the core, the test
# image generator, the benchmarks and the command-line programs, without the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages-only

build_dir="${TARNWICK_RELEASE_BUILD_DIR:-build-release}"
cmake --preset release -B "$build_dir"
cmake --build "$build_dir" --parallel "${TARNWICK_JOBS:-$(nproc)}"
