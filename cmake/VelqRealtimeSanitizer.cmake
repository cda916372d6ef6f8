# RealtimeSanitizer (RTSan) checks of the audio path, in the normal Release build: no new
# build tree and no recompilation. JUCE 7.0.5's headers do not compile with the clang that
# has RTSan (clang 22), so nothing is compiled for it: the programs that run audio in the
# tests link clang 22's RTSan runtime whole (its interceptors then see every library's
# calls, the plug-ins' included) and mark each audio callback as a real-time context with
# velq::ScopedRealtimeContext (source/diagnostics/RealtimeContext.h). The test programs link
# it themselves; velq-cli and the Standalone ship without it, so their checked twins
# (velq-cli-rtsan, velq-standalone-rtsan) are linked again from the same object files.
# tests/realtime/CMakeLists.txt collects and judges what the runtime reports.
option(VELQ_REALTIME_CHECKS "Check the audio path under RealtimeSanitizer in the tests" ON)
if(VELQ_SANITIZE OR NOT VELQ_BUILD_TESTS)
    set(VELQ_REALTIME_CHECKS OFF) # the other sanitizers bring runtimes of their own
endif()
# What each test that runs a checked program needs (empty without the checks).
set(VELQ_RTSAN_TEST_PROPERTIES "")

# Links the runtime into a test program (nothing without the checks).
function(velq_check_realtime target)
    if(VELQ_REALTIME_CHECKS)
        velq_link_realtime_sanitizer(${target})
    endif()
endfunction()

if(NOT VELQ_REALTIME_CHECKS)
    return()
endif()
set(VELQ_RTSAN_TEST_PROPERTIES FIXTURES_REQUIRED realtime_reports)

set(VELQ_RTSAN_RUNTIME "/usr/lib/llvm-22/lib/clang/22/lib/linux/libclang_rt.rtsan-x86_64.a"
    CACHE FILEPATH "clang's RealtimeSanitizer runtime")
if(NOT EXISTS "${VELQ_RTSAN_RUNTIME}")
    message(FATAL_ERROR "No RealtimeSanitizer runtime at ${VELQ_RTSAN_RUNTIME} (tools/setup-deps.sh "
                        "installs libclang-rt-22-dev), or configure with -DVELQ_REALTIME_CHECKS=OFF")
endif()

# The runtime's interceptors (malloc, pthread_mutex_lock, write, ...) must be exported from the
# program, so that a plug-in it loads calls them too; clang's own driver would pass a list
# like this one.
set(VELQ_RTSAN_DYNAMIC_LIST "${CMAKE_BINARY_DIR}/rtsan-interceptors.list")
find_program(VELQ_NM nm REQUIRED)
execute_process(COMMAND "${VELQ_NM}" -g --defined-only "${VELQ_RTSAN_RUNTIME}"
    OUTPUT_VARIABLE _velq_rtsan_symbols ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[0-9a-f]+ [TW] [A-Za-z][A-Za-z0-9_]*" _velq_rtsan_symbols
    "${_velq_rtsan_symbols}")
list(TRANSFORM _velq_rtsan_symbols REPLACE "^[0-9a-f]+ [TW] " "")
list(REMOVE_DUPLICATES _velq_rtsan_symbols)
list(JOIN _velq_rtsan_symbols ";\n  " _velq_rtsan_symbols)
file(CONFIGURE OUTPUT "${VELQ_RTSAN_DYNAMIC_LIST}"
    CONTENT "{\n  ${_velq_rtsan_symbols};\n  __rtsan_*;\n};\n")

# Where the programs write their findings (tests/realtime/RealtimeSanitizerOptions.cpp), what
# is allowed there and the script that judges them.
set(VELQ_RTSAN_REPORTS "${CMAKE_BINARY_DIR}/rtsan-reports")
set(VELQ_RTSAN_ALLOWED "${PROJECT_SOURCE_DIR}/tools/sanitizers/rtsan-allowed.txt")
set(VELQ_RTSAN_CHECK /usr/bin/python3
    "${PROJECT_SOURCE_DIR}/tests/realtime/check_realtime_reports.py")
file(MAKE_DIRECTORY "${VELQ_RTSAN_REPORTS}")
set(VELQ_RTSAN_OPTIONS_SOURCE "${PROJECT_SOURCE_DIR}/tests/realtime/RealtimeSanitizerOptions.cpp")
# The reports name the functions only through a symbolizer (tools/setup-deps.sh installs it).
find_program(VELQ_LLVM_SYMBOLIZER NAMES llvm-symbolizer-14 llvm-symbolizer REQUIRED)
set(VELQ_RTSAN_DEFAULT_OPTIONS
    "halt_on_error=false:external_symbolizer_path=${VELQ_LLVM_SYMBOLIZER}")

# Links the runtime into a program and gives it the checks' options.
function(velq_link_realtime_sanitizer target)
    target_sources(${target} PRIVATE "${VELQ_RTSAN_OPTIONS_SOURCE}")
    set_source_files_properties("${VELQ_RTSAN_OPTIONS_SOURCE}" TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_DEFINITIONS
            "VELQ_RTSAN_DEFAULT_OPTIONS=\"${VELQ_RTSAN_DEFAULT_OPTIONS}\";VELQ_RTSAN_REPORTS=\"${VELQ_RTSAN_REPORTS}\""
                   SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_options(${target} PRIVATE
        "LINKER:--whole-archive" "${VELQ_RTSAN_RUNTIME}" "LINKER:--no-whole-archive"
        "LINKER:--dynamic-list=${VELQ_RTSAN_DYNAMIC_LIST}")
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS} pthread rt)
endfunction()

# A twin of a shipped program linked with the runtime from the program's own object files.
# LIBRARIES are what the original links besides the shared code.
function(velq_add_realtime_checked_twin original twin)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LIBRARIES")
    add_executable(${twin} $<TARGET_OBJECTS:${original}>)
    add_dependencies(${twin} ${original})
    target_link_libraries(${twin} PRIVATE VELQ ${arg_LIBRARIES})
    velq_link_realtime_sanitizer(${twin})
endfunction()
