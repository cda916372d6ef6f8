#!/usr/bin/env bash
# Builds everything (plug-in formats, velq-cli, tests, benchmarks) and runs every test.
# Then, in clang builds of their own without the plug-in formats: the unit tests, the CLI
# and the fuzz corpus under AddressSanitizer + UndefinedBehaviorSanitizer (that build also
# holds the libFuzzer targets), and the cross-thread suites (named "...Threads") under
# ThreadSanitizer. Any sanitizer report fails the run.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
source "$repo_root/tools/sanitizers.sh"
bash "$repo_root/tools/setup-deps.sh"

configure -DVELQ_BUILD_TESTS=ON
cmake --build "$build_dir" -j "$jobs"
ccache --show-stats 2>/dev/null | grep -iE "^(cache hit|hits|misses)" || true
(cd "$build_dir" && ctest --output-on-failure -j "$jobs" --timeout 900)

# The fuzzers share this build (tools/fuzz.sh): building them here keeps them compiling.
sanitized_build asan -DVELQ_SANITIZE=address,undefined -DVELQ_BUILD_FUZZERS=ON -- \
    velq_tests velq-cli velq_fuzz_replay velq_fuzz_state velq_fuzz_preset velq_fuzz_audio
(cd "$build_dir-asan" && ctest --output-on-failure -j "$jobs" --timeout 900)

sanitized_build tsan -DVELQ_SANITIZE=thread -DVELQ_THREAD_TESTS_ONLY=ON \
    -DVELQ_SANITIZE_OPTIMISATION=-O0 -- velq_tests
"$build_dir-tsan/tests/velq_tests" --gtest_filter='*Threads*'
