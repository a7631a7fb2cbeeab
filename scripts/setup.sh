#!/usr/bin/env bash
# Installs what is missing (Debian packages) for the programs and for every test, then configures
# and builds everything into build/ (with --packages-only, only installs). TARNWICK_PRESET=ci
# builds with warnings as errors. Safe to run again: installed packages are skipped and the build
# is incremental. scripts/run.sh needs less: it installs and builds only the two programs.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh
ensure_packages "${window_packages[@]}" "${test_packages[@]}"

[ "${1:-}" = "--packages-only" ] && exit 0

build_dir="${TARNWICK_BUILD_DIR:-build}"
cmake --preset "${TARNWICK_PRESET:-default}" -B "$build_dir"
cmake --build "$build_dir" --parallel "${TARNWICK_JOBS:-$(nproc)}"
