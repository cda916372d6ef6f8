#!/usr/bin/env bash
# Installs what the side-by-side benchmark needs besides the build dependencies: the peer
# plug-ins it is measured against (Debian's Calf LV2 bundle) and GNU time for the peak
# resident memory of a render. Not part of the user install.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh

missing=()
for p in calf-plugins time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
