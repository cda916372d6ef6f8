#!/usr/bin/env bash
# Builds VELQ in Release and installs the VST3 into ~/.vst3, the LV2 into ~/.lv2 and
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
# Earlier versions of this script installed the Standalone as ~/.local/bin/VELQ.
rm -f "$bin_dir/VELQ"
install -m 755 "$artefacts/Standalone/VELQ" "$bin_dir/velq"
install -m 755 "$build_dir/apps/velq-cli/velq-cli" "$bin_dir/velq-cli"

echo "VST3:       $vst3_dir/VELQ.vst3"
echo "LV2:        $lv2_dir/VELQ.lv2"
echo "Standalone: $bin_dir/velq"
echo "CLI:        $bin_dir/velq-cli"
