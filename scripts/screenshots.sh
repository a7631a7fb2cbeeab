#!/usr/bin/env bash
# Remakes the README's screenshots from the bundled sample images: runs the window program on a
# virtual display with a small window manager (for title bars), drives it from the keyboard with
# xdotool and captures each window with ImageMagick.
#   scripts/screenshots.sh [FOLDER]    default docs/images; QT_SCALE_FACTOR and QT_FONT_DPI pass on
set -euo pipefail
cd "$(dirname "$0")/.."

# Only the documentation needs these; the tests do not.
docs_packages=(xvfb xauth xdotool imagemagick openbox fonts-dejavu-core)

if [ -z "${TARNWICK_SCREENSHOT_DISPLAY:-}" ]; then
    scripts/setup.sh
    source scripts/lib/packages.sh
    ensure_packages "${docs_packages[@]}"
    exec xvfb-run -a -s "-screen 0 1600x1200x24" env TARNWICK_SCREENSHOT_DISPLAY=1 "$0" "$@"
fi

out="${1:-docs/images}"
mkdir -p "$out"
program="${TARNWICK_BUILD_DIR:-build}/src/tarnwick"
export LANG=C.UTF-8
# The window remembers its size between runs; the pictures start from a fresh memory.
settings_dir=$(mktemp -d)
export XDG_CONFIG_HOME=$settings_dir

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$settings_dir"
}
trap cleanup EXIT

if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    sleep 1 # let it manage the windows that follow
fi

# Waits for a window with exactly this title and prints its id; fails after 20 seconds.
wait_for_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1
}

# Captures a window with its frame once it has painted.
capture() {
    local window=$1 file=$2
    sleep 0.5
    import -frame -window "$window" "$out/$file"
    echo "wrote $out/$file"
}

# Starts the program on an image and sets main to its main window's id, focused.
start_program() {
    "$program" "$1" >/dev/null 2>&1 &
    pids+=($!)
    main=$(wait_for_window "Tarnwick")
    [ -n "$main" ] || { echo "the main window did not appear" >&2; exit 1; }
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
}

# Leaves the program through Exit (no changes were made, so nothing is asked); ends it when a
# window left open keeps it from leaving.
leave_program() {
    local pid=${pids[-1]}
    xdotool key --clearmodifiers ctrl+q
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    unset 'pids[-1]'
}

# 1. The main window on a clean image.
start_program examples/blink-inhx8m.hex
capture "$main" main-window.png
leave_program

# 2. The Errors window of the faulty image: the row list has the focus, Tab reaches View errors.
start_program examples/faulty-inhx8m.hex
xdotool key --clearmodifiers Tab space
errors=$(wait_for_window "Tarnwick - Errors")
[ -n "$errors" ] || { echo "the Errors window did not appear" >&2; exit 1; }
capture "$errors" errors-window.png
xdotool key --clearmodifiers Return
leave_program

# 3. The disassembler of the clean image, through the menu's Alt+D. Skipped while the program
#    has no disassembler window yet.
start_program examples/blink-inhx8m.hex
xdotool key --clearmodifiers alt+d
if disasm=$(timeout 5 xdotool search --sync --onlyvisible --name "^Tarnwick - Disassembler\$" | head -1) &&
    [ -n "$disasm" ]; then
    capture "$disasm" disassembler.png
    xdotool key --clearmodifiers Escape
else
    echo "skipped disassembler.png: the program has no disassembler window"
fi
leave_program

start_program examples/blink-inhx8m.hex
xdotool key --clearmodifiers alt+v Return
map=$(wait_for_window "Memory map")
[ -n "$map" ] || { echo "the memory map did not appear" >&2; exit 1; }
capture "$map" memory-map.png
leave_program

# 4. The faulty image: its faulty rows carry a tint and a warning sign, and a tooltip names the
#    faults.
start_program examples/faulty-inhx8m.hex
capture "$main" faulty-rows.png
leave_program

# 5. The window made larger: the row list and the status line take the new room.
start_program examples/blink-inhx8m.hex
xdotool windowsize --sync "$main" 760 640 2>/dev/null || xdotool windowsize "$main" 760 640
capture "$main" resized-window.png
leave_program
