#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12: JUCE and its
# libraries, velq-cli's audio file and loudness libraries, the test and benchmark
# frameworks, LV2 hosts for the end-to-end tests (jalv on a JACK dummy server, lv2file, and
# Audacity with its scripting module), the programs velq-cli's tests chain it with (sox,
# ffmpeg and ffprobe, GNU parallel and the rsync it copies files with), clang with its
# sanitizers and libFuzzer, clang 22 with its RealtimeSanitizer runtime (the real-time
# checks), patch (JUCE's fixes, cmake/VelqJuce.cmake), the Debian packaging tools and
# checkers, a JACK server for the Standalone's tests, and the fonts (npm).
set -euo pipefail
cd "$(dirname "$0")/.."

apt_packages=(
    build-essential cmake pkg-config ccache git patch
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev
    libcurl4-gnutls-dev libgtk-3-dev libwebkit2gtk-4.0-dev
    googletest libgtest-dev libbenchmark-dev
    libsndfile1-dev libebur128-dev libvorbis-dev
    lv2-dev liblilv-dev lilv-utils sordi jalv lv2file audacity
    clang-14 libclang-rt-14-dev llvm-14 clang-22 libclang-rt-22-dev
    xvfb x11-utils x11-apps xdotool
    dpkg-dev help2man librsvg2-bin lintian desktop-file-utils appstream jackd2
    python3 python3-numpy python3-pil python3-matplotlib
    sox ffmpeg parallel rsync
)
# Node may come from elsewhere than Debian (its npm then conflicts with Debian's).
command -v npm >/dev/null 2>&1 || apt_packages+=(nodejs npm)

missing=()
for p in "${apt_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    # jackd2 asks whether to allow real-time priority; the tests run it without.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [[ -f package-lock.json ]] && grep -q '"node_modules/' package-lock.json; then
    if [[ ! -d node_modules ]] || [[ package-lock.json -nt node_modules/.package-lock.json ]]; then
        npm ci --no-audit --no-fund --loglevel=error
    fi
fi
