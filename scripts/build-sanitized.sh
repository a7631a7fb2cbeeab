#!/usr/bin/env bash
# Configures and builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (clang, so the libFuzzer targets are built there too). Run scripts/setup.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TARNWICK_ASAN_BUILD_DIR:-build-asan}"
cmake --preset asan-fuzz -B "$build_dir"
cmake --build "$build_dir" --parallel "${TARNWICK_JOBS:-$(nproc)}"
