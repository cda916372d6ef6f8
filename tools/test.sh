#!/usr/bin/env bash
# Builds everything (plug-in formats, velq-cli, tests, benchmarks) and runs every test.
# Then, in clang builds of their own without the plug-in formats: the unit tests, the CLI
# and the fuzz corpus under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# cross-thread suites (named "...Threads") under ThreadSanitizer. Any sanitizer report
# fails the run. (tools/fuzz.sh keeps its own optimised, coverage-instrumented build.)
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
source "$repo_root/tools/sanitizers.sh"
bash "$repo_root/tools/setup-deps.sh"

configure -DVELQ_BUILD_TESTS=ON
cmake --build "$build_dir" -j "$jobs"
ccache --show-stats 2>/dev/null | grep -iE "^(cache hit|hits|misses)" || true
(cd "$build_dir" && ctest --output-on-failure -j "$jobs" --timeout 900)

# -O0 builds several times faster than -O1, and the tests still run in about a minute.
sanitized_build asanO0 -DVELQ_SANITIZE=address,undefined -DVELQ_SANITIZE_OPTIMISATION=-O0 -- \
    velq_tests velq-cli velq_fuzz_replay
(cd "$build_dir-asanO0" && ctest --output-on-failure -j "$jobs" --timeout 900)

sanitized_build tsan -DVELQ_SANITIZE=thread -DVELQ_THREAD_TESTS_ONLY=ON \
    -DVELQ_SANITIZE_OPTIMISATION=-O0 -- velq_tests
"$build_dir-tsan/tests/velq_tests" --gtest_filter='*Threads*'
