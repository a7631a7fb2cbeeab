#!/usr/bin/env bash
# Sets up, builds, checks the Debian package and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The Debian package first (a few seconds), so that ctest's summary closes the output.
scripts/package-check.sh
ctest --test-dir "${TARNWICK_BUILD_DIR:-build}" --output-on-failure -j2
