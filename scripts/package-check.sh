#!/usr/bin/env bash
# Builds the two Debian packages, tarnwick-cli and tarnwick, and checks what they hold: their
# files, their declared dependencies (tarnwick-cli none of Qt), that both programs are hardened
# (hardening-check), that a second build in another folder gives the same packages byte for byte,
# lintian, the AppStream metadata, the desktop entry, the icons, the file type, the man pages, and
# that the program in them starts on a sample image and leaves on Ctrl+Q.
#   scripts/package-check.sh            checks the packages without installing them
#   scripts/package-check.sh --install  also installs them with apt-get in turn (tarnwick-cli
#                                       alone, then tarnwick), checks the installed programs, and
#                                       removes both again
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
# dpkg-shlibdeps finds the run-time dependencies; the rest serve the checks below (devscripts
# brings hardening-check).
ensure_packages dpkg-dev desktop-file-utils shared-mime-info groff-base xvfb xauth xdotool lintian \
    appstream devscripts

# Every file in the packages carries the time of the last commit, so packages made from the same
# commit are the same bytes whenever they are made.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH

# make_packages BUILD_DIR: the two packages from a configured and built folder.
make_packages() {
    rm -f "$1"/tarnwick*.deb
    (cd "$1" && cpack -G DEB >"$1/cpack.log" 2>&1) ||
        { cat "$1/cpack.log" >&2; echo "cpack failed" >&2; exit 1; }
}

build_dir="$(realpath "${TARNWICK_BUILD_DIR:-build}")"
make_packages "$build_dir"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
cli_deb="$build_dir/tarnwick-cli_${version}_${arch}.deb"
deb="$build_dir/tarnwick_${version}_${arch}.deb"
for package in "$cli_deb" "$deb"; do
    [ -f "$package" ] || { echo "cpack made no $(basename "$package"): $(ls "$build_dir"/*.deb)" >&2; exit 1; }
    echo "Package: $package"
done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$deb" "$root"
files_of() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
cli_listing=$(files_of "$cli_deb")
listing=$(files_of "$deb")

# Files: each program with its man page, copyright and changelog in its own package; the
# completions and the samples with tarnwick-cli; the entry, the AppStream metadata, the file type
# and the icons with the window program.
cli_expected=(/usr/bin/tarnwick-cli /usr/share/man/man1/tarnwick-cli.1.gz
              /usr/share/doc/tarnwick-cli/copyright /usr/share/doc/tarnwick-cli/changelog.gz
              /usr/share/doc/tarnwick-cli/tarnwick-cli.schema.json
              /usr/share/bash-completion/completions/tarnwick-cli
              /usr/share/zsh/vendor-completions/_tarnwick-cli
              /usr/share/doc/tarnwick-cli/examples/blink-inhx8m.hex
              /usr/share/doc/tarnwick-cli/examples/blink-inhx16.hex
              /usr/share/doc/tarnwick-cli/examples/faulty-inhx8m.hex)
expected=(/usr/bin/tarnwick /usr/share/man/man1/tarnwick.1.gz
          /usr/share/doc/tarnwick/copyright /usr/share/doc/tarnwick/changelog.gz
          /usr/share/applications/tarnwick.desktop /usr/share/mime/packages/tarnwick.xml
          /usr/share/metainfo/io.github.tarnwick.Tarnwick.metainfo.xml
          /usr/share/icons/hicolor/scalable/apps/tarnwick.svg)
icon_sizes=(16 22 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png")
done
for file in "${cli_expected[@]}"; do
    grep -qx "$file" <<<"$cli_listing" || fail "tarnwick-cli lacks $file"
done
for file in "${expected[@]}"; do
    grep -qx "$file" <<<"$listing" || fail "tarnwick lacks $file"
done
grep -q '^/usr/bin/tarnwick-cli$' <<<"$listing" && fail "tarnwick holds tarnwick-cli too"
pass "dpkg-deb -c lists ${#cli_expected[@]} + ${#expected[@]} expected files"

# Hardening, as the packages hold the programs (stripped): position-independent, a stack protector,
# libc calls checked for size, relocations read-only and bound at start. For fortify,
# hardening-check counts only the __*_chk functions: it says "unknown" where the program calls none
# of the functions that have one, and "no" where every such call has a size known only at run time
# (tarnwick-cli: its reads and copies go into buffers sized as it runs, and libstdc++, linked in,
# was built without). There the program must still import one of glibc's fortified entry points,
# which only a fortified build calls (__open_2: an open whose flags are checked as it runs).
for program in tarnwick-cli tarnwick; do
    report=$(hardening-check "$root/usr/bin/$program" 2>&1) || true
    weak=$(grep -E '^ (Position Independent Executable|Stack protected|Read-only relocations|Immediate binding):' <<<"$report" |
        grep -v ': yes$' || true)
    fortify=$(sed -n 's/^ Fortify Source functions: //p' <<<"$report")
    fortified=$(nm -D --undefined-only "$root/usr/bin/$program" | awk '{print $2}' |
        grep -E '^__[a-z0-9_]+(_chk|_2)(@|$)' | cut -d@ -f1 | sort -u | paste -sd' ' || true)
    case "$fortify" in
    yes*|unknown*) ;;
    *) [ -n "$fortified" ] || weak+=$'\n'" Fortify Source functions: $fortify, and no fortified call imported" ;;
    esac
    if [ -n "$weak" ]; then
        fail "hardening-check $program:"$'\n'"$weak"
    else
        pass "hardening-check $program: PIE, stack protector, RELRO, bind-now; fortify: $fortify (imports: ${fortified:-none})"
    fi
done

# Reproducible: the same source copied to another folder and built there under another name gives
# the same packages, byte for byte. Only the programs and what the packages hold are built.
other="$work/elsewhere/tarnwick-copy"
mkdir -p "$other"
git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$other"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
if (cd "$other" && cmake --preset "${TARNWICK_PRESET:-default}" -B "$other/out" \
        -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_CXX_COMPILER="$compiler" \
        -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCHMARKS=OFF -DTARNWICK_BUILD_FUZZERS=OFF &&
    cmake --build "$other/out" --parallel "${TARNWICK_JOBS:-$(nproc)}") >"$work/other.log" 2>&1; then
    make_packages "$other/out"
    for package in "$cli_deb" "$deb"; do
        copy="$other/out/$(basename "$package")"
        if cmp -s "$package" "$copy"; then
            pass "$(basename "$package") built in $other/out is the same, byte for byte"
        else
            # Name what differs: the archive's members or the files inside.
            rm -rf "$work/a" "$work/b"
            dpkg-deb -R "$package" "$work/a" && dpkg-deb -R "$copy" "$work/b"
            fail "$(basename "$package") differs when built in another folder: $(cmp "$package" "$copy" 2>&1)"$'\n'"$(diff -rq "$work/a" "$work/b" 2>&1)"
        fi
    done
else
    fail "the build in another folder: $(tail -5 "$work/other.log")"
fi

# tarnwick-cli links no Qt: neither its Depends nor its binary may name it.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
if dpkg -I "$cli_deb" | grep -qi 'qt'; then
    fail "dpkg -I tarnwick-cli names Qt: $(dpkg -I "$cli_deb" | grep -i qt)"
elif ldd "$root/usr/bin/tarnwick-cli" | grep -qi 'qt'; then
    fail "tarnwick-cli links Qt"
else
    pass "tarnwick-cli Depends: $cli_depends (no Qt)"
fi
grep -q '\blibc6\b' <<<"$cli_depends" || fail "tarnwick-cli Depends lacks libc6: $cli_depends"

# A host that builds only tarnwick-cli needs no Qt: configuring without the window looks for none.
if cmake -S . -B "$work/cli-only" -G Ninja -DTARNWICK_BUILD_UI=OFF -DTARNWICK_BUILD_TESTS=OFF \
    -DTARNWICK_BUILD_BENCHMARKS=OFF -DTARNWICK_BUILD_FUZZERS=OFF >"$work/cli-only.log" 2>&1; then
    if grep -q '^Qt6' "$work/cli-only/CMakeCache.txt"; then
        fail "a build without the window still looks for Qt: $(grep '^Qt6' "$work/cli-only/CMakeCache.txt" | head -3)"
    else
        pass "a build of tarnwick-cli alone configures without Qt"
    fi
else
    fail "configuring without the window: $(tail -5 "$work/cli-only.log")"
fi

# Lintian: no error and no warning in either package.
for package in "$cli_deb" "$deb"; do
    if lintian --fail-on error,warning --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1; then
        pass "lintian $(basename "$package"): no error, no warning"
    else
        fail "lintian $(basename "$package"): $(cat "$work/lintian.log")"
    fi
done

# The AppStream metadata validates (offline: the screenshots' addresses are not fetched).
metainfo="$root/usr/share/metainfo/io.github.tarnwick.Tarnwick.metainfo.xml"
if appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1; then
    pass "appstreamcli validate"
else
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
fi
for image in $(sed -n 's|.*<image>.*/docs/images/\(.*\)</image>.*|\1|p' "$metainfo"); do
    [ -f "docs/images/$image" ] || fail "the metadata shows docs/images/$image, which does not exist"
done

# Dependencies of the window program: tarnwick-cli of the same version and the Qt libraries it
# links, found by dpkg-shlibdeps; nothing it does not use is recommended.
depends=$(dpkg-deb -f "$deb" Depends)
for library in "tarnwick-cli (= $version)" libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    grep -qF "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
pass "Depends: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "fonts-dejavu-core" ] || fail "Recommends: $recommends"
if ldd "$root/usr/bin/tarnwick" | grep -q 'not found'; then
    fail "libraries not found: $(ldd "$root/usr/bin/tarnwick" | grep 'not found')"
else
    pass "ldd resolves every library of /usr/bin/tarnwick"
fi
if apt-get install -s "$cli_deb" "$deb" >"$work/apt.log" 2>&1 && grep -q '^Inst tarnwick ' "$work/apt.log"; then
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
for program in $(grep -h '^/usr/bin/.' <<<"$cli_listing"$'\n'"$listing"); do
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
if output=$(window_check "$root/usr/bin/tarnwick" "$root/usr/share/doc/tarnwick-cli/examples/blink-inhx8m.hex" 2>&1); then
    pass "the packaged program opens a sample and leaves on Ctrl+Q"
else
    fail "the packaged program: $output"
fi

if $install; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # A copy from an earlier run would hide what these packages install.
    $sudo apt-get remove --purge -y -qq tarnwick tarnwick-cli >/dev/null 2>&1 || true
    # The companion alone first: it must work on a host without the window program or Qt.
    if $sudo apt-get install -y -qq "$cli_deb" >"$work/install.log" 2>&1; then
        pass "apt-get install $(basename "$cli_deb")"
        tarnwick-cli verify examples/blink-inhx8m.hex >/dev/null &&
            pass "the installed tarnwick-cli verifies a sample" || fail "tarnwick-cli verify"
        [ "$(tarnwick-cli --version)" = "tarnwick-cli $version" ] &&
            pass "the installed tarnwick-cli --version" || fail "tarnwick-cli --version: $(tarnwick-cli --version 2>&1)"
        man -w tarnwick-cli >/dev/null && pass "man tarnwick-cli" || fail "man -w tarnwick-cli"
        [ ! -e /usr/bin/tarnwick ] || fail "installing tarnwick-cli installed the window program"
    else
        fail "apt-get install: $(tail -5 "$work/install.log")"
    fi
    if $sudo apt-get install -y -qq "$deb" >"$work/install.log" 2>&1; then
        pass "apt-get install $(basename "$deb")"
        desktop-file-validate /usr/share/applications/tarnwick.desktop &&
            pass "installed entry validates" || fail "installed entry"
        [ -f /usr/share/mime/text/x-hex.xml ] && pass "the system knows text/x-hex" ||
            fail "the file type was not registered"
        man -w tarnwick >/dev/null && pass "man tarnwick" || fail "man -w tarnwick"
        if output=$(cd / && window_check tarnwick /usr/share/doc/tarnwick-cli/examples/blink-inhx16.hex 2>&1); then
            pass "the installed tarnwick opens a sample and leaves on Ctrl+Q"
        else
            fail "the installed tarnwick: $output"
        fi
    else
        fail "apt-get install: $(tail -5 "$work/install.log")"
    fi
    if $sudo apt-get remove --purge -y -qq tarnwick tarnwick-cli >/dev/null 2>&1 &&
        [ ! -e /usr/bin/tarnwick ] && [ ! -e /usr/bin/tarnwick-cli ] &&
        [ ! -e /usr/share/metainfo/io.github.tarnwick.Tarnwick.metainfo.xml ]; then
        pass "both removed again, no file left"
    else
        fail "apt-get remove tarnwick tarnwick-cli"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "The packages are sound: $(basename "$cli_deb") $(basename "$deb")"
