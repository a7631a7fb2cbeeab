#!/usr/bin/env bash
# Builds the Debian package and checks what it holds: its files, its declared dependencies, the
# desktop entry, the icons, the file type, the man pages, and that the program in it starts on a
# sample image and leaves on Ctrl+Q.
#   scripts/package-check.sh            checks the package without installing it
#   scripts/package-check.sh --install  also installs it with apt-get, checks the installed
#                                       program and entry, and removes the package again
set -euo pipefail
cd "$(dirname "$0")/.."

install=false
case "${1:-}" in
"") ;;
--install) install=true ;;
*) echo "usage: scripts/package-check.sh [--install]" >&2; exit 2 ;;
esac

scripts/setup.sh
source scripts/lib/packages.sh
# dpkg-shlibdeps finds the run-time dependencies; the rest serve the checks below.
ensure_packages dpkg-dev desktop-file-utils shared-mime-info groff-base xvfb xauth xdotool

build_dir="$(realpath "${TARNWICK_BUILD_DIR:-build}")"
rm -f "$build_dir"/tarnwick_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null 2>&1) || { echo "cpack failed" >&2; exit 1; }
deb=$(echo "$build_dir"/tarnwick_*.deb)
echo "Package: $deb"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg-deb -x "$deb" "$root"
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')

# Files: every program with its man page, the entry, the file type, the icons, the samples.
expected=(/usr/bin/tarnwick /usr/share/man/man1/tarnwick.1.gz
          /usr/share/applications/tarnwick.desktop /usr/share/mime/packages/tarnwick.xml
          /usr/share/icons/hicolor/scalable/apps/tarnwick.svg
          /usr/share/doc/tarnwick/examples/blink-inhx8m.hex)
icon_sizes=(16 22 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png")
done
if [ -x "$build_dir/src/tarnwick-cli" ]; then
    expected+=(/usr/bin/tarnwick-cli /usr/share/man/man1/tarnwick-cli.1.gz
               /usr/share/bash-completion/completions/tarnwick-cli
               /usr/share/zsh/vendor-completions/_tarnwick-cli)
fi
for file in "${expected[@]}"; do
    grep -qx "$file" <<<"$listing" || fail "the package lacks $file"
done
pass "dpkg-deb -c lists ${#expected[@]} expected files"

# Dependencies: the Qt libraries the program links, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
pass "Depends: $depends"
if ldd "$root/usr/bin/tarnwick" | grep -q 'not found'; then
    fail "libraries not found: $(ldd "$root/usr/bin/tarnwick" | grep 'not found')"
else
    pass "ldd resolves every library of /usr/bin/tarnwick"
fi
if apt-get install -s "$deb" >"$work/apt.log" 2>&1 && grep -q '^Inst tarnwick ' "$work/apt.log"; then
    pass "apt-get would install it with its dependencies"
else
    fail "apt-get install -s refuses it: $(tail -5 "$work/apt.log")"
fi

# The desktop entry: valid, runs a program of the package, names an icon and types that exist.
entry="$root/usr/share/applications/tarnwick.desktop"
if desktop-file-validate "$entry"; then pass "desktop-file-validate"; else fail "desktop-file-validate"; fi
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "tarnwick %f" ] || fail "Exec is '$exec_line'"
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec names no program of the package"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in "${icon_sizes[@]}"; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height"
done
pass "icon '$icon': SVG and PNGs of ${icon_sizes[*]} pixels"
mime="$work/mime"
mkdir -p "$mime"
cp -r "$root/usr/share/mime/packages" "$mime/"
update-mime-database "$mime" >/dev/null 2>"$work/mime.log" || fail "update-mime-database: $(cat "$work/mime.log")"
grep -qx 'text/x-hex:\*\.hex' "$mime/globs" || fail "*.hex is not text/x-hex"
for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
    grep -qx "$type" "$mime/types" || grep -q "^$type " "$mime/aliases" ||
        fail "the entry's type $type is defined nowhere"
done
pass "file type text/x-hex for *.hex"

# Man pages: one for each program, without groff warnings.
for program in $(grep '^/usr/bin/.' <<<"$listing"); do
    name=$(basename "$program")
    page="$root/usr/share/man/man1/$name.1.gz"
    if [ ! -f "$page" ]; then
        fail "$name has no man page"
        continue
    fi
    warnings=$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warnings" ] || fail "$name.1: $warnings"
    pass "man page of $name"
done

# Runs the window program on a sample under a virtual display, presses Ctrl+Q and expects it to
# leave with status 0.
window_check() {
    local program=$1 image=$2
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        "$1" "$2" &
        pid=$!
        window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Tarnwick\$" | head -1)
        if [ -z "$window" ]; then kill "$pid"; echo "no window"; exit 1; fi
        xdotool windowfocus --sync "$window"
        xdotool key ctrl+q
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echo "still open after Ctrl+Q"; exit 1; fi
        wait "$pid"' _ "$program" "$image"
}
if output=$(window_check "$root/usr/bin/tarnwick" "$root/usr/share/doc/tarnwick/examples/blink-inhx8m.hex" 2>&1); then
    pass "the packaged program opens a sample and leaves on Ctrl+Q"
else
    fail "the packaged program: $output"
fi

if $install; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if $sudo apt-get install -y -qq "$deb" >"$work/install.log" 2>&1; then
        pass "apt-get install $(basename "$deb")"
        desktop-file-validate /usr/share/applications/tarnwick.desktop &&
            pass "installed entry validates" || fail "installed entry"
        [ -f /usr/share/mime/text/x-hex.xml ] && pass "the system knows text/x-hex" ||
            fail "the file type was not registered"
        man -w tarnwick >/dev/null && pass "man tarnwick" || fail "man -w tarnwick"
        if output=$(cd / && window_check tarnwick /usr/share/doc/tarnwick/examples/blink-inhx16.hex 2>&1); then
            pass "the installed tarnwick opens a sample and leaves on Ctrl+Q"
        else
            fail "the installed tarnwick: $output"
        fi
        $sudo apt-get remove --purge -y -qq tarnwick >/dev/null 2>&1 && pass "removed again" ||
            fail "apt-get remove tarnwick"
    else
        fail "apt-get install: $(tail -5 "$work/install.log")"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "The package is sound: $deb"
