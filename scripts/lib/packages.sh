# Sourced by the scripts that install Debian packages: the package lists and ensure_packages.

# What building and running the two programs needs: the compiler and build tools, Qt Widgets with
# its X11 platform plugin and a font to draw with, xcb, and CLI11.
window_packages=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libxcb1-dev libcli11-dev
                 fonts-dejavu-core fontconfig)

# What the tests, benchmarks and fuzzers add: clang with libFuzzer and the sanitizers' run-times,
# the test frameworks, Xvfb and openbox for the window tests, zsh for its completion's test,
# rsvg-convert for the packages' icons, gpasm to rebuild the fixtures of tests/data/gpasm/ and
# gpsim to run programs before and after a pin move, and a JSON Schema validator for the CLI's
# documents.
test_packages=(clang libclang-rt-dev llvm libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
               librsvg2-bin nlohmann-json3-dev zsh openbox x11-utils gputils gpsim
               python3-jsonschema)

# ensure_packages NAME... installs those that are missing, through sudo when not run as root.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
