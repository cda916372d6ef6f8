#!/usr/bin/env bash
# Builds everything (plug-in formats, velq-cli, tests, benchmarks) and runs every test.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
bash "$repo_root/tools/setup-deps.sh"

configure -DVELQ_BUILD_TESTS=ON
cmake --build "$build_dir" -j "$jobs"
ccache --show-stats 2>/dev/null | grep -iE "^(cache hit|hits|misses)" || true
cd "$build_dir"
ctest --output-on-failure -j "$jobs" --timeout 900
