# Where every artefact goes on a Linux system, for `cmake --install` and the Debian package
# (cmake/VelqPackage.cmake): the plug-in bundles in the system-wide folders every host
# scans, the programs under lowercase command names, and the desktop integration beside
# them (desktop entry, icons, AppStream metadata, manual pages, copyright, changelog).
include(GNUInstallDirs)
# Directories an install creates are 0755 whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS velq-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

# Data files and generated ones (icons, manual pages) are made in every normal Linux build,
# so the package check in the test suite looks at what this build would ship.
set(_velq_packaging_default ON)
if(VELQ_SANITIZE)
    set(_velq_packaging_default OFF)
endif()
option(VELQ_PACKAGING "Make the desktop files, icons and manual pages, and the package rules"
    ${_velq_packaging_default})
if(NOT VELQ_PACKAGING)
    return()
endif()

set(VELQ_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(VELQ_PACKAGING_BUILD_DIR "${PROJECT_BINARY_DIR}/packaging")
set(VELQ_APP_ID "audio.velq.velq")
# LV2's and Steinberg's documented system folders; hosts do not look in the multiarch one.
set(VELQ_LV2_INSTALL_DIR "lib/lv2")
set(VELQ_VST3_INSTALL_DIR "lib/vst3")
set(VELQ_DOC_INSTALL_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/velq")
set(VELQ_ICON_SIZES 16 22 24 32 48 64 128 256)

foreach(tool help2man rsvg-convert gzip dpkg-parsechangelog)
    string(MAKE_C_IDENTIFIER "VELQ_${tool}" _velq_tool_var)
    find_program(${_velq_tool_var} ${tool})
    if(NOT ${_velq_tool_var})
        message(FATAL_ERROR "VELQ packaging needs '${tool}' (tools/setup-deps.sh installs it); "
            "or configure with -DVELQ_PACKAGING=OFF")
    endif()
endforeach()

# The release date is that of the changelog's newest entry; it also dates the manual pages,
# so the generated files do not change with the day they are built on.
execute_process(COMMAND ${VELQ_dpkg_parsechangelog} -l "${VELQ_PACKAGING_DIR}/changelog"
        -S Timestamp
    OUTPUT_VARIABLE VELQ_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(_velq_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${VELQ_RELEASE_EPOCH}")
string(TIMESTAMP VELQ_RELEASE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_velq_saved_epoch}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELQ_PACKAGING_DIR}/changelog")

configure_file("${VELQ_PACKAGING_DIR}/${VELQ_APP_ID}.metainfo.xml.in"
    "${VELQ_PACKAGING_BUILD_DIR}/${VELQ_APP_ID}.metainfo.xml" @ONLY)

# Icons: PNG sizes drawn from the one SVG at build time.
set(_velq_icon_svg "${VELQ_PACKAGING_DIR}/${VELQ_APP_ID}.svg")
set(_velq_generated "")
foreach(size IN LISTS VELQ_ICON_SIZES)
    set(png "${VELQ_PACKAGING_BUILD_DIR}/icons/${size}x${size}/${VELQ_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${VELQ_PACKAGING_BUILD_DIR}/icons/${size}x${size}"
        COMMAND ${VELQ_rsvg_convert} --width ${size} --height ${size} --output "${png}" "${_velq_icon_svg}"
        DEPENDS "${_velq_icon_svg}" VERBATIM)
    list(APPEND _velq_generated "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${_velq_icon_svg}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps")

# Manual pages from each program's own --help and --version, so they cannot drift apart;
# packaging/<command>.h2m adds the SEE ALSO section.
function(_velq_manual_page program_target command name_line)
    set(page "${VELQ_PACKAGING_BUILD_DIR}/man/${command}.1")
    set(extra "${VELQ_PACKAGING_DIR}/${command}.h2m")
    add_custom_command(OUTPUT "${page}.gz"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${VELQ_PACKAGING_BUILD_DIR}/man"
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VELQ_RELEASE_EPOCH} --unset=DISPLAY
                ${VELQ_help2man} --no-info --section=1 --name=${name_line}
                --include=${extra} --output=${page} $<TARGET_FILE:${program_target}>
        COMMAND ${VELQ_gzip} -9nf "${page}"
        DEPENDS ${program_target} "${extra}" VERBATIM)
    set(_velq_generated ${_velq_generated} "${page}.gz" PARENT_SCOPE)
    install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endfunction()
_velq_manual_page(velq-cli velq-cli "render, inspect and benchmark the VELQ plug-in from the command line")
_velq_manual_page(VELQ_Standalone velq "VELQ stereo EQ and saturation as a standalone application")

set(_velq_changelog "${VELQ_PACKAGING_BUILD_DIR}/changelog.gz")
add_custom_command(OUTPUT "${_velq_changelog}"
    COMMAND ${VELQ_gzip} -9nc "${VELQ_PACKAGING_DIR}/changelog" > "${_velq_changelog}"
    DEPENDS "${VELQ_PACKAGING_DIR}/changelog")
list(APPEND _velq_generated "${_velq_changelog}")
add_custom_target(velq_packaging_files ALL DEPENDS ${_velq_generated})

# What ships is linked as Debian hardens its binaries: relocations read-only once resolved,
# and all resolved at load time (a link-time switch only: nothing recompiles).
foreach(target VELQ_VST3 VELQ_LV2 VELQ_Standalone velq-cli)
    target_link_options(${target} PRIVATE "LINKER:-z,relro,-z,now")
endforeach()

# Plug-in bundles as JUCE lays them out (VELQ.vst3/Contents/<arch>-linux/, VELQ.lv2/).
foreach(format LV2 VST3)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VELQ_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${VELQ_${format}_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
endforeach()
# The factory presets as VST3 preset files, in the system-wide folder VST3 hosts search
# (<vendor>/<plug-in name>/, as cmake/VelqVst3Presets.cmake writes them).
install(DIRECTORY "${VELQ_VST3_PRESETS_DIR}/"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/vst3/presets")
install(PROGRAMS "$<TARGET_FILE:VELQ_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velq)

install(FILES "${VELQ_PACKAGING_DIR}/${VELQ_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES "${VELQ_PACKAGING_BUILD_DIR}/${VELQ_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
install(FILES "${VELQ_PACKAGING_DIR}/copyright" "${_velq_changelog}"
    DESTINATION "${VELQ_DOC_INSTALL_DIR}")

# `cmake --install --strip` and the package strip as Debian's dh_strip does, including what
# install(TARGETS) alone would not: the plug-in modules inside the bundles and the renamed
# Standalone.
install(CODE "set(_velq_strip \"${CMAKE_STRIP}\")
    set(_velq_lv2_dir \"${VELQ_LV2_INSTALL_DIR}\")
    set(_velq_vst3_dir \"${VELQ_VST3_INSTALL_DIR}\")
    set(_velq_bin_dir \"${CMAKE_INSTALL_BINDIR}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB _modules "${_root}/${_velq_lv2_dir}/VELQ.lv2/*.so"
            "${_root}/${_velq_vst3_dir}/VELQ.vst3/Contents/*/*.so")
        foreach(_module IN LISTS _modules)
            execute_process(COMMAND "${_velq_strip}" --remove-section=.comment
                --remove-section=.note --strip-unneeded "${_module}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        foreach(_program velq velq-cli)
            execute_process(COMMAND "${_velq_strip}" --remove-section=.comment
                --remove-section=.note "${_root}/${_velq_bin_dir}/${_program}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])
