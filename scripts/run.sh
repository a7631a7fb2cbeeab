#!/usr/bin/env bash
# Sets up, builds and opens the bundled sample image in the window program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
image="${1:-examples/blink-inhx8m.hex}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: run this on a desktop, or under a virtual one: xvfb-run scripts/run.sh" >&2
    exit 1
fi
exec "${TARNWICK_BUILD_DIR:-build}/src/tarnwick" "$image"
