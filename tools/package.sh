#!/usr/bin/env bash
# Builds VELQ in Release and writes the Debian package build/velq_<VERSION>_<arch>.deb:
# the LV2 in /usr/lib/lv2, the VST3 in /usr/lib/vst3, velq and velq-cli in /usr/bin, with
# desktop entry, icons, AppStream metadata, manual pages and copyright. Install it with
#     sudo apt install ./build/velq_*.deb
# (installs its own apt and npm build dependencies first, with sudo when not run as root).
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
bash "$repo_root/tools/setup-deps.sh"

configure -DVELQ_PACKAGING=ON
cmake --build "$build_dir" -j "$jobs" \
    --target VELQ_VST3 VELQ_LV2 VELQ_Standalone velq-cli velq_packaging_files
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir"

deb="$build_dir/velq_$(head -n1 "$repo_root/VERSION")_$(dpkg --print-architecture).deb"
echo "Package: $deb"
echo "Install: sudo apt install $deb"
