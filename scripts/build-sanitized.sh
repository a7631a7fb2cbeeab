#!/usr/bin/env bash
# Configures and builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (clang, so the libFuzzer targets are built there too). Run scripts/setup.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TARNWICK_ASAN_BUILD_DIR:-build-asan}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ \
      -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_FUZZERS=ON -DTARNWICK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" --parallel "${TARNWICK_JOBS:-$(nproc)}"
