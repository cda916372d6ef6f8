# Shared by tools/test.sh and tools/fuzz.sh: clang builds with sanitizers, each in a
# folder of its own next to the normal build, and the runtime options their reports use.
# Source it after build-env.sh.
sanitizer_dir="$repo_root/tools/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$sanitizer_dir/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizer_dir/tsan.supp"
export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer-14 || true)"
export TSAN_SYMBOLIZER_PATH="$ASAN_SYMBOLIZER_PATH"

# sanitized_build NAME [cmake options...] -- TARGET...
# Configures "$build_dir-NAME" with clang-14 and builds only the given targets (JUCE is
# compiled once per variant, inside the plug-in's shared code).
sanitized_build() {
    local name="$1"
    shift
    local options=()
    while [[ $# -gt 0 && "$1" != "--" ]]; do
        options+=("$1")
        shift
    done
    shift
    CC=clang-14 CXX=clang++-14 cmake -S "$repo_root" -B "$build_dir-$name" \
        -DCMAKE_BUILD_TYPE=Sanitize -DVELQ_BUILD_TESTS=ON -DVELQ_BUILD_BENCHMARKS=OFF \
        "${options[@]}" >/dev/null
    cmake --build "$build_dir-$name" -j "$jobs" --target "$@"
}
