#!/usr/bin/env bash
# Runs one program on the xcb platform on a private Xvfb display managed by openbox, then ends both.
#   run_on_xcb.sh PROGRAM [ARGUMENTS...]
# Some window behaviour (focus leaving a box, title bar buttons) shows only under a real window
# manager; the offscreen platform hides it. Works without a display, stdin or a home folder.
set -euo pipefail

for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || {
        echo "run_on_xcb.sh: $tool is missing; scripts/setup.sh installs it" >&2
        exit 1
    }
done

scratch=$(mktemp -d)
xvfb_pid=
openbox_pid=
cleanup() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients; -noreset keeps
# it from restarting when the probe below disconnects, which would refuse openbox. Two starting
# at once may still race for a display, so a server that does not answer is started again.
start_xvfb() {
    : >"$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" </dev/null \
        >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$scratch/display" ]; then
            export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
            xprop -root >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null && return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    return 1
}
started=
for _ in 1 2 3 4 5; do
    start_xvfb && { started=1; break; }
    sleep 0.$((RANDOM % 9 + 1))
done
[ -n "$started" ] || { cat "$scratch/xvfb.log" >&2; echo "run_on_xcb.sh: Xvfb did not start" >&2; exit 1; }

# openbox keeps its cache and session files in the scratch folder, not in the user's home.
HOME="$scratch" XDG_CACHE_HOME="$scratch" XDG_CONFIG_HOME="$scratch" \
    openbox --sm-disable </dev/null >"$scratch/openbox.log" 2>&1 &
openbox_pid=$!
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$openbox_pid" 2>/dev/null || { cat "$scratch/openbox.log" >&2; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    { echo "run_on_xcb.sh: openbox did not start" >&2; exit 1; }

status=0
QT_QPA_PLATFORM=xcb "$@" </dev/null || status=$?
exit "$status"
