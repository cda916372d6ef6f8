# The audio path's blocks under clang's compile-time real-time check: functions marked
# VELQ_NONBLOCKING (source/dsp/Nonblocking.h) must not allocate, lock, block or call anything
# that might, or the build fails. It needs clang 20 or later (clang 22 here), and JUCE 7.0.5's
# headers do not compile with that, so the check covers the files of source/dsp that include
# no JUCE header, directly or through source/dsp's own headers: each is compiled once more,
# for the check only (-fsyntax-only, about a second each), whenever it or a header changes.
find_program(VELQ_CLANG_NONBLOCKING NAMES clang++-22)
if(NOT VELQ_CLANG_NONBLOCKING)
    message(STATUS "clang++-22 not found: the compile-time nonblocking check of source/dsp is "
                   "skipped (tools/setup-deps.sh installs clang-22)")
    return()
endif()

# The check as a command: the file to check follows.
set(VELQ_NONBLOCKING_CHECK "${VELQ_CLANG_NONBLOCKING}" -std=c++17 -fsyntax-only
    -I "${PROJECT_SOURCE_DIR}/source" -Wfunction-effects -Werror=function-effects)

# Whether a file includes JUCE, directly or through the "dsp/..." headers it includes.
function(_velq_reaches_juce file out)
    set(visited ${ARGN})
    if(file IN_LIST visited)
        set(${out} FALSE PARENT_SCOPE)
        return()
    endif()
    list(APPEND visited "${file}")
    file(STRINGS "${file}" includes REGEX "^#include [<\"]")
    foreach(line IN LISTS includes)
        if(line MATCHES "^#include <juce_")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(line MATCHES "^#include \"(dsp/[^\"]+)\"")
            _velq_reaches_juce("${PROJECT_SOURCE_DIR}/source/${CMAKE_MATCH_1}" reaches ${visited})
            if(reaches)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _velq_dsp_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/dsp/*.cpp")
file(GLOB_RECURSE _velq_dsp_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/dsp/*.h")
set(_velq_nonblocking_stamps "")
foreach(source IN LISTS _velq_dsp_sources)
    _velq_reaches_juce("${source}" reaches)
    if(reaches)
        continue()
    endif()
    file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}/source" "${source}")
    set(stamp "${CMAKE_BINARY_DIR}/nonblocking-check/${name}.checked")
    get_filename_component(stampFolder "${stamp}" DIRECTORY)
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${VELQ_NONBLOCKING_CHECK} "${source}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${stampFolder}"
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS "${source}" ${_velq_dsp_headers}
        COMMENT "Checking that source/${name} cannot block the audio thread"
        VERBATIM)
    list(APPEND _velq_nonblocking_stamps "${stamp}")
endforeach()
add_custom_target(velq_dsp_nonblocking_check ALL DEPENDS ${_velq_nonblocking_stamps})
