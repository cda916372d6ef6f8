#!/usr/bin/env bash
# Builds VELQ in Release and installs the VST3 (with its factory presets in
# ~/.vst3/presets) into ~/.vst3, the LV2 into ~/.lv2 and
# the Standalone app and velq-cli into ~/.local/bin, under the command names the Debian
# package uses (velq, velq-cli).
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
bash "$repo_root/tools/setup-deps.sh"

configure
cmake --build "$build_dir" -j "$jobs" --target VELQ_VST3 VELQ_LV2 VELQ_Standalone velq-cli

artefacts="$build_dir/VELQ_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir"

rm -rf "$vst3_dir/VELQ.vst3" "$lv2_dir/VELQ.lv2"
cp -R "$artefacts/VST3/VELQ.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/VELQ.lv2" "$lv2_dir/"
# The factory presets as VST3 preset files, under <vendor>/<plug-in name>/ as the build wrote
# them, where VST3 hosts look for the user's presets.
vst3_presets="$vst3_dir/presets"
for presets in "$build_dir/vst3-presets"/*/*/; do
    [ -d "$presets" ] || continue
    relative="${presets#"$build_dir/vst3-presets/"}"
    rm -rf "${vst3_presets:?}/$relative"
    mkdir -p "$vst3_presets/$relative"
    cp -R "$presets." "$vst3_presets/$relative"
done
# Earlier versions of this script installed the Standalone as ~/.local/bin/VELQ.
rm -f "$bin_dir/VELQ"
install -m 755 "$artefacts/Standalone/VELQ" "$bin_dir/velq"
install -m 755 "$build_dir/apps/velq-cli/velq-cli" "$bin_dir/velq-cli"

echo "VST3:       $vst3_dir/VELQ.vst3"
echo "VST3 presets: $vst3_presets"
echo "LV2:        $lv2_dir/VELQ.lv2"
echo "Standalone: $bin_dir/velq"
echo "CLI:        $bin_dir/velq-cli"
