#!/usr/bin/env bash
# Runs one libFuzzer target for a while: tools/fuzz.sh state|preset|audio SECONDS [libFuzzer options]
# Builds it (clang, AddressSanitizer + UndefinedBehaviorSanitizer, coverage) in build-fuzz,
# starts from the checked-in corpus and adds what it finds to a working corpus in
# build-fuzz/corpus/TARGET. A crash leaves its input as build-fuzz/crash-*; check it in
# under tests/fuzz/corpus/TARGET (as repro-...) once fixed, so every build replays it.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
source "$repo_root/tools/sanitizers.sh"

target="${1:?usage: tools/fuzz.sh state|preset|audio SECONDS [libFuzzer options]}"
seconds="${2:?usage: tools/fuzz.sh state|preset|audio SECONDS [libFuzzer options]}"
shift 2
case "$target" in
    state | preset | audio) ;;
    *) echo "unknown fuzz target '$target' (state, preset or audio)" >&2; exit 2 ;;
esac

sanitized_build fuzz -DVELQ_BUILD_FUZZERS=ON -- "velq_fuzz_$target"
work="$build_dir-fuzz/corpus/$target"
mkdir -p "$work"
cd "$build_dir-fuzz"
# Leaks are checked per input only at the end of the run; -rss_limit keeps a runaway input
# from taking the shared machine down.
"$build_dir-fuzz/tests/fuzz/velq_fuzz_$target" "$work" "$repo_root/tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 "$@"
