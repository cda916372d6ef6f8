# Dependencies run one way. Each folder may include its own headers and those of the layers
# below it, never those above:
#
#   source/dsp (with its sub-folders), source/state, source/diagnostics  <-  source/processor
#     <-  source/presets  <-  source/widgets  <-  source/vu  <-  source/editor
#     <-  source/lv2 (the LV2 module's entry points)
#     <-  apps/ (the programs that ship)  <-  tools/, benchmarks/ (scripts, generators)
#
# The exceptions are the two ties the design makes on purpose, listed below. (Two more ties
# need no exception: the meter's constructor takes the processor, which runs downwards, and
# the rack paints through the editor's paintRack from inside the editor folder.)
#
# Run as a test (tests/CMakeLists.txt) or by hand:
#     cmake -DVELQ_ROOT=<repository> -P cmake/CheckLayering.cmake
# Prints every include that reaches upwards and fails if there is one.

cmake_minimum_required(VERSION 3.22)

if(NOT VELQ_ROOT)
    message(FATAL_ERROR "CheckLayering: pass -DVELQ_ROOT=<repository>")
endif()

set(_velq_layer_rank_dsp 0)
set(_velq_layer_rank_state 0)
set(_velq_layer_rank_diagnostics 0)
set(_velq_layer_rank_processor 1)
set(_velq_layer_rank_presets 2)
set(_velq_layer_rank_widgets 3)
set(_velq_layer_rank_vu 4)
set(_velq_layer_rank_editor 5)
set(_velq_layer_rank_lv2 6)
set(_velq_layer_rank_apps 7)
set(_velq_layer_rank_tools 8)

# "including file -> included file", both relative to the repository.
set(_velq_layer_exceptions
    # The processor creates its editor (createEditor).
    "source/processor/VelqAudioProcessor.cpp -> source/editor/VelqAudioProcessorEditor.h"
    # The readout bubble is one of the covers the needle layer keeps clear of.
    "source/widgets/VelqReadoutBubble.h -> source/vu/OpaqueCover.h")

# Layer of a path relative to the repository, or empty outside the layered folders.
function(_velq_layer_of relative_path out)
    set(layer "")
    if(relative_path MATCHES "^source/([^/]+)/")
        set(layer "${CMAKE_MATCH_1}")
    elseif(relative_path MATCHES "^apps/")
        set(layer "apps")
    elseif(relative_path MATCHES "^(tools|benchmarks)/")
        set(layer "tools")
    endif()
    if(layer AND NOT DEFINED _velq_layer_rank_${layer})
        message(FATAL_ERROR "CheckLayering: '${relative_path}' is in no known layer; add "
                            "its folder to cmake/CheckLayering.cmake")
    endif()
    set(${out} "${layer}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _velq_files RELATIVE "${VELQ_ROOT}"
    "${VELQ_ROOT}/source/*.h" "${VELQ_ROOT}/source/*.cpp" "${VELQ_ROOT}/source/*.mm"
    "${VELQ_ROOT}/apps/*.h" "${VELQ_ROOT}/apps/*.cpp"
    "${VELQ_ROOT}/tools/*.h" "${VELQ_ROOT}/tools/*.cpp"
    "${VELQ_ROOT}/benchmarks/*.h" "${VELQ_ROOT}/benchmarks/*.cpp")
if(NOT _velq_files)
    message(FATAL_ERROR "CheckLayering: no sources below '${VELQ_ROOT}'")
endif()

set(_velq_violations 0)
foreach(file IN LISTS _velq_files)
    _velq_layer_of("${file}" from_layer)
    if(NOT from_layer)
        continue()
    endif()
    get_filename_component(directory "${file}" DIRECTORY)
    file(STRINGS "${VELQ_ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        # Resolved as the compiler does: next to the including file, then below source/.
        if(EXISTS "${VELQ_ROOT}/${directory}/${included}")
            get_filename_component(target "${VELQ_ROOT}/${directory}/${included}" ABSOLUTE)
        elseif(EXISTS "${VELQ_ROOT}/source/${included}")
            get_filename_component(target "${VELQ_ROOT}/source/${included}" ABSOLUTE)
        else()
            continue() # generated or third-party
        endif()
        get_filename_component(root "${VELQ_ROOT}" ABSOLUTE)
        file(RELATIVE_PATH target "${root}" "${target}")
        _velq_layer_of("${target}" to_layer)
        if(NOT to_layer OR _velq_layer_rank_${to_layer} LESS_EQUAL _velq_layer_rank_${from_layer})
            continue()
        endif()
        if("${file} -> ${target}" IN_LIST _velq_layer_exceptions)
            continue()
        endif()
        message("${file} includes ${target}: ${from_layer} may not depend on ${to_layer}")
        math(EXPR _velq_violations "${_velq_violations} + 1")
    endforeach()
endforeach()

if(_velq_violations GREATER 0)
    message(FATAL_ERROR "CheckLayering: ${_velq_violations} include(s) reach up a layer")
endif()
list(LENGTH _velq_files _velq_count)
message("CheckLayering: ${_velq_count} files, every include runs downwards")
