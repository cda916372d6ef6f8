#!/usr/bin/env bash
# Builds everything (plug-in formats, velq-cli, tests, benchmarks) and runs every test,
# among them the Debian package made from this same build and its checks (lintian, the
# desktop and AppStream validators, the unpacked plug-ins in lilv and JUCE's hosting), and
# the real-time checks: that build's test programs and the twins of velq-cli and the
# Standalone are linked with clang 22's RealtimeSanitizer, so the host tests, the e2e renders,
# the Standalone's audio callback and the fuzz corpus replay run every audio callback as a
# real-time context (cmake/VelqRealtimeSanitizer.cmake, tools/sanitizers/rtsan-allowed.txt).
# Then, in clang builds of their own: the unit tests, the CLI, the fuzz corpus and the host
# tests (VST3 and LV2) under AddressSanitizer + UndefinedBehaviorSanitizer, and the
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

# -O0 builds several times faster than -O1, and the tests still run in about a minute. The
# host tests load this build's VST3 and LV2 through JUCE's hosting and lilv, so JUCE's
# bundled LV2 libraries run under the sanitizers too.
sanitized_build asanO0 -DVELQ_SANITIZE=address,undefined -DVELQ_SANITIZE_OPTIMISATION=-O0 \
    -DVELQ_SANITIZE_HOST_TESTS=ON -- \
    velq_tests velq_e2e_tests velq-cli velq_fuzz_replay velq_host_tests velq_lilv_test
(cd "$build_dir-asanO0" && ctest --output-on-failure -j "$jobs" --timeout 900)

sanitized_build tsan -DVELQ_SANITIZE=thread -DVELQ_THREAD_TESTS_ONLY=ON \
    -DVELQ_SANITIZE_OPTIMISATION=-O0 -- velq_tests
"$build_dir-tsan/tests/velq_tests" --gtest_filter='*Threads*'
