#!/usr/bin/env bash
# Installs what building and running the window program needs, builds the two programs (tarnwick
# and tarnwick-cli, no tests) into build/ and opens the bundled sample image (or IMAGE).
#   scripts/run.sh [IMAGE]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${window_packages[@]}"

build_dir="${TARNWICK_BUILD_DIR:-build}"
cmake --preset programs -B "$build_dir"
cmake --build "$build_dir" --target tarnwick tarnwick-cli --parallel "${TARNWICK_JOBS:-$(nproc)}"

image="${1:-examples/blink-inhx8m.hex}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: run this on a desktop, or under a virtual one: xvfb-run scripts/run.sh" >&2
    exit 1
fi
exec "$build_dir/src/tarnwick" "$image"
