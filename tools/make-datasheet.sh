#!/bin/bash
# Regenerates the datasheet from the plug-in itself: measures it with `velq-cli measure`,
# draws the pictures into docs/images/datasheet/ and rewrites the latency table of
# docs/datasheet.md. The measurements are deterministic, so unchanged signal processing
# gives unchanged pictures.
#
#     bash tools/make-datasheet.sh [path/to/velq-cli]
#
# Without a path it builds velq-cli in build/ first. Needs python3-matplotlib.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/build-env.sh"

cli="${1:-}"
if [ -z "$cli" ]; then
    [ -f "$build_dir/CMakeCache.txt" ] || configure
    cmake --build "$build_dir" --target velq-cli -j "$jobs"
    cli="$build_dir/apps/velq-cli/velq-cli"
fi

data="$build_dir/datasheet"
images="$repo_root/docs/images/datasheet"
mkdir -p "$data" "$images"
for kind in eq harmonics thd alias latency; do
    "$cli" measure "$kind" --output "$data/$kind.csv"
done
/usr/bin/python3 "$repo_root/tools/plot-datasheet.py" "$data" "$images" \
    --datasheet "$repo_root/docs/datasheet.md"
