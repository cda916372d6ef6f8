#!/usr/bin/env bash
# Runs one libFuzzer target for a while: tools/fuzz.sh state|preset|audio|bitrate SECONDS [libFuzzer options]
# Builds it with AddressSanitizer + UndefinedBehaviorSanitizer and libFuzzer's coverage
# instrumentation at -O1 in build-asan (apart from the -O0 build of tools/test.sh), starts from the
# checked-in corpus and adds what it finds to a working corpus in build-asan/corpus/TARGET.
# A crash leaves its input as build-asan/crash-*; check it in under tests/fuzz/corpus/TARGET
# (as repro-...) once fixed, so that every build replays it.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
source "$repo_root/tools/sanitizers.sh"

target="${1:?usage: tools/fuzz.sh state|preset|audio|bitrate SECONDS [libFuzzer options]}"
seconds="${2:?usage: tools/fuzz.sh state|preset|audio|bitrate SECONDS [libFuzzer options]}"
shift 2
case "$target" in
    state | preset | audio | bitrate) ;;
    *) echo "unknown fuzz target '$target' (state, preset, audio or bitrate)" >&2; exit 2 ;;
esac

sanitized_build asan -DVELQ_SANITIZE=address,undefined -DVELQ_BUILD_FUZZERS=ON -- "velq_fuzz_$target"
work="$build_dir-asan/corpus/$target"
mkdir -p "$work"
cd "$build_dir-asan"
# Leaks are checked per input only at the end of the run; -rss_limit keeps a runaway input
# from taking the shared machine down.
"$build_dir-asan/tests/fuzz/velq_fuzz_$target" "$work" "$repo_root/tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 "$@"
