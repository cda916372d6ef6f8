# Fonts embedded in the plug-in. They come from the npm packages pinned in package.json
# (static TTFs under the SIL Open Font Licence) and are copied into the build tree under
# stable names, so the embedded resource names do not depend on the packages' layout.
set(VELQ_FONT_PACKAGE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/node_modules/@expo-google-fonts")
set(VELQ_FONT_STAGING_DIR "${CMAKE_CURRENT_BINARY_DIR}/velq-fonts")

# Each entry: source path below the package folder | embedded file name.
set(_velq_font_files
    "dm-sans/500Medium/DMSans_500Medium.ttf|DMSans-Medium.ttf"
    "dm-sans/600SemiBold/DMSans_600SemiBold.ttf|DMSans-SemiBold.ttf"
    "outfit/400Regular/Outfit_400Regular.ttf|Outfit-Regular.ttf"
    "outfit/600SemiBold/Outfit_600SemiBold.ttf|Outfit-SemiBold.ttf")
set(_velq_font_licences
    "dm-sans/LICENSE_FONT|DMSans-OFL.txt"
    "outfit/LICENSE_FONT|Outfit-OFL.txt")

function(_velq_stage_font_files entries out_var)
    set(staged "")
    foreach(entry IN LISTS entries)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 source_name)
        list(GET parts 1 staged_name)
        set(source_path "${VELQ_FONT_PACKAGE_DIR}/${source_name}")
        if(NOT EXISTS "${source_path}")
            message(FATAL_ERROR
                "VELQ font file missing: ${source_path}\n"
                "The fonts are npm packages pinned in package.json. Run `npm ci` in "
                "${CMAKE_CURRENT_SOURCE_DIR} and configure again.")
        endif()
        # Copy at configure time; a changed package re-runs the configure step.
        configure_file("${source_path}" "${VELQ_FONT_STAGING_DIR}/${staged_name}" COPYONLY)
        list(APPEND staged "${VELQ_FONT_STAGING_DIR}/${staged_name}")
    endforeach()
    set(${out_var} "${staged}" PARENT_SCOPE)
endfunction()

_velq_stage_font_files("${_velq_font_files}" _velq_staged_fonts)
_velq_stage_font_files("${_velq_font_licences}" _velq_staged_licences)

list(APPEND VELQ_RESOURCE_FILES ${_velq_staged_fonts})
list(APPEND VELQ_FONT_LICENCES ${_velq_staged_licences})
