# JUCE 7.0.5 from Debian's juce-modules-source, with VELQ's fixes applied. The build never
# compiles Debian's modules folder itself: configure copies it into the build tree
# (juce/modules), applies every patch in cmake/juce-patches/ (each one says what it fixes
# and why) and then loads Debian's JUCE CMake API with that copy as JUCE_MODULES_DIR. No
# JUCE source is kept in the repository, only the patches.
set(VELQ_JUCE_VERSION 7.0.5)
find_path(VELQ_DEBIAN_JUCE_CONFIG_DIR JUCEConfig.cmake
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib /usr/local/lib
    PATH_SUFFIXES cmake/JUCE-${VELQ_JUCE_VERSION}
    NO_DEFAULT_PATH)
if(NOT VELQ_DEBIAN_JUCE_CONFIG_DIR)
    message(FATAL_ERROR "JUCE ${VELQ_JUCE_VERSION} not found (tools/setup-deps.sh installs "
                        "juce-modules-source)")
endif()

file(READ "${VELQ_DEBIAN_JUCE_CONFIG_DIR}/JUCEConfig.cmake" _velq_juce_config)
if(NOT _velq_juce_config MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
    message(FATAL_ERROR "JUCEConfig.cmake does not name its modules folder")
endif()
set(VELQ_DEBIAN_JUCE_MODULES "${CMAKE_MATCH_1}")

file(GLOB VELQ_JUCE_PATCHES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT VELQ_JUCE_PATCHES)
set(_velq_juce_root "${CMAKE_BINARY_DIR}/juce")
set(_velq_juce_modules "${_velq_juce_root}/modules")

# A new copy whenever Debian's JUCE or a patch changes (the stamp lists what it was made from).
function(velq_patch_juce_copy)
    set(stamp "${VELQ_DEBIAN_JUCE_MODULES}\n")
    foreach(input "${VELQ_DEBIAN_JUCE_CONFIG_DIR}/JUCEConfigVersion.cmake" ${VELQ_JUCE_PATCHES})
        file(MD5 "${input}" hash)
        string(APPEND stamp "${input} ${hash}\n")
    endforeach()
    set(stampFile "${_velq_juce_root}/patched.stamp")
    if(EXISTS "${stampFile}" AND EXISTS "${_velq_juce_modules}")
        file(READ "${stampFile}" previous)
        if(previous STREQUAL stamp)
            return()
        endif()
    endif()

    find_program(VELQ_PATCH patch REQUIRED)
    file(REMOVE_RECURSE "${_velq_juce_root}")
    file(COPY "${VELQ_DEBIAN_JUCE_MODULES}/" DESTINATION "${_velq_juce_modules}")
    foreach(patchFile IN LISTS VELQ_JUCE_PATCHES)
        execute_process(
            COMMAND "${VELQ_PATCH}" -p1 --forward --batch -d "${_velq_juce_modules}" -i "${patchFile}"
            RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(failed)
            file(REMOVE_RECURSE "${_velq_juce_root}")
            message(FATAL_ERROR "${patchFile} does not apply to JUCE in "
                                "${VELQ_DEBIAN_JUCE_MODULES}:\n${output}")
        endif()
    endforeach()
    # The copy keeps Debian's file times, older than objects built from an earlier copy: a
    # dropped patch would leave them stale. New times rebuild them (ccache keeps it cheap).
    file(GLOB_RECURSE copiedFiles "${_velq_juce_modules}/*")
    file(TOUCH_NOCREATE ${copiedFiles})
    file(WRITE "${stampFile}" "${stamp}")
endfunction()
velq_patch_juce_copy()

# Debian's JUCEConfig.cmake with the patched copy in place of its modules folder.
string(REPLACE "${VELQ_DEBIAN_JUCE_MODULES}" "${_velq_juce_modules}" _velq_juce_config
    "${_velq_juce_config}")
string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${VELQ_DEBIAN_JUCE_CONFIG_DIR}" _velq_juce_config
    "${_velq_juce_config}")
set(_velq_juce_config_file "${_velq_juce_root}/JUCEConfig.cmake")
if(EXISTS "${_velq_juce_config_file}")
    file(READ "${_velq_juce_config_file}" _velq_written)
endif()
if(NOT _velq_written STREQUAL _velq_juce_config)
    file(WRITE "${_velq_juce_config_file}" "${_velq_juce_config}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${VELQ_DEBIAN_JUCE_CONFIG_DIR}/JUCEConfig.cmake" ${VELQ_JUCE_PATCHES})
include("${_velq_juce_config_file}")
