#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds into build/
# (with --packages-only, only installs). TARNWICK_PRESET=ci builds with warnings as errors.
# Safe to run again: installed packages are skipped and the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ clang libclang-rt-dev llvm qt6-base-dev qt6-qpa-plugins libgtest-dev
          libgmock-dev libbenchmark-dev fonts-dejavu-core fontconfig xvfb xauth librsvg2-bin
          libcli11-dev nlohmann-json3-dev zsh libxcb1-dev openbox x11-utils python3-jsonschema
          gputils)
source scripts/lib/packages.sh
ensure_packages "${packages[@]}"

[ "${1:-}" = "--packages-only" ] && exit 0

build_dir="${TARNWICK_BUILD_DIR:-build}"
cmake --preset "${TARNWICK_PRESET:-default}" -B "$build_dir"
cmake --build "$build_dir" --parallel "${TARNWICK_JOBS:-$(nproc)}"
