# Sanitizer and fuzzer builds (clang). VELQ_SANITIZE instruments everything, JUCE
# included, so that JUCE's parsers and our code are checked together:
#   -DCMAKE_BUILD_TYPE=Sanitize -DVELQ_SANITIZE=address,undefined   (or =thread)
# VELQ_BUILD_FUZZERS adds libFuzzer's coverage instrumentation and the libFuzzer targets of
# tests/fuzz. tools/test.sh builds both sanitizer variants at -O0; tools/fuzz.sh builds
# and runs a fuzzer at -O1.
set(VELQ_SANITIZE "" CACHE STRING "Sanitizers to build with (clang): address,undefined or thread")
option(VELQ_BUILD_FUZZERS "Build the libFuzzer targets in tests/fuzz (clang)" OFF)

if(VELQ_BUILD_FUZZERS AND NOT VELQ_SANITIZE)
    set(VELQ_SANITIZE "address,undefined" CACHE STRING "" FORCE)
endif()

if(VELQ_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELQ_SANITIZE and VELQ_BUILD_FUZZERS need clang (CXX=clang++-14)")
    endif()
    # Optimised enough for the DSP tests to run in time, with line tables for the reports
    # (tools/test.sh compiles its sanitizer builds at -O0: a third of the build time).
    set(VELQ_SANITIZE_OPTIMISATION "-O1" CACHE STRING "Optimisation of the sanitizer build")
    set(CMAKE_CXX_FLAGS_SANITIZE "${VELQ_SANITIZE_OPTIMISATION} -gline-tables-only -DNDEBUG"
        CACHE STRING "" FORCE)
    set(CMAKE_C_FLAGS_SANITIZE "${VELQ_SANITIZE_OPTIMISATION} -gline-tables-only -DNDEBUG"
        CACHE STRING "" FORCE)
    add_compile_options(-fsanitize=${VELQ_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELQ_SANITIZE})
    if(VELQ_BUILD_FUZZERS)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()

# ASan, TSan and MSan bring their own allocator: malloc statistics and replacing malloc no
# longer work, the allocator's hooks and statistics do. Sources that count allocations or
# read the heap learn it from VELQ_SANITIZER_ALLOCATOR, set here once.
function(velq_mark_sanitizer_allocator source)
    if(VELQ_SANITIZE MATCHES "address|thread|memory")
        set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_DEFINITIONS VELQ_SANITIZER_ALLOCATOR=1)
    endif()
endfunction()

# JUCE's bundled serd/sord/lilv (C compiled as C++ here) call their callbacks through
# pointers whose first parameter is void* instead of the callee's own struct (the usual C
# idiom) and hand qsort a null array of length 0: UBSan reports both. That third-party file
# is built without UBSan in every target that compiles LV2 hosting; AddressSanitizer still
# checks it.
function(velq_build_bundled_lv2_libraries_without_ubsan target)
    if(VELQ_SANITIZE MATCHES "undefined")
        set_source_files_properties(
            "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp"
            TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)
    endif()
endfunction()

# The sanitizer's runtime comes with the host program that loads a plug-in module, so a
# sanitizer build's modules leave its symbols undefined (JUCE links them --no-undefined).
function(velq_leave_sanitizer_runtime_to_the_host)
    if(VELQ_SANITIZE)
        foreach(module IN LISTS ARGN)
            target_link_options(${module} PRIVATE "-Wl,-z,undefs")
        endforeach()
    endif()
endfunction()
