#!/usr/bin/env bash
# cmake --install puts the zsh completion where zsh looks for it, both for a prefix of one's own
# (/usr/local) and for the packages' /usr: installed under a staging folder, zsh's own default
# fpath, each folder taken under that staging folder, must load _tarnwick-cli from the prefix.
#   zsh_install_test.sh BUILD_DIR ZSH CMAKE
set -euo pipefail
build_dir=$1
zsh=$2
cmake=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

failures=0
for prefix in /usr/local /usr; do
    root="$stage/root$(echo "$prefix" | tr / -)"
    DESTDIR="$root" "$cmake" --install "$build_dir" --component cli --prefix "$prefix" \
        >"$stage/install.log" 2>&1 || { cat "$stage/install.log"; exit 1; }
    # The file autoload finds, as zsh would started without any start-up file.
    found=$("$zsh" -f -c '
        zmodload zsh/parameter
        fpath=(${^fpath/#/$1})
        autoload -Uz +X _tarnwick-cli 2>/dev/null && print -r -- ${functions_source[_tarnwick-cli]}' \
        _ "$root")
    case "$found" in
    "$root$prefix/"*) echo "ok:   prefix $prefix: zsh loads ${found#"$root"}" ;;
    "") echo "FAIL: prefix $prefix: zsh finds no _tarnwick-cli; installed: $(cd "$root" && find . -name _tarnwick-cli)"
        failures=$((failures + 1)) ;;
    *) echo "FAIL: prefix $prefix: zsh loads $found, not the installed one"
       failures=$((failures + 1)) ;;
    esac
done
exit $((failures > 0))
