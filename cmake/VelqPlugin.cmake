# The plug-in target "VELQ" (JUCE's shared code) and its format wrappers.
set(VELQ_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND VELQ_FORMATS AU)
endif()

set(VELQ_LV2_URI "https://velq.audio/plugins/velq")

juce_add_plugin(VELQ
    PRODUCT_NAME "VELQ"
    VERSION "${VELQ_VERSION}"
    COMPANY_NAME "VELQ Audio"
    COMPANY_WEBSITE "https://velq.audio"
    BUNDLE_ID "audio.velq.velq"
    PLUGIN_MANUFACTURER_CODE Vlqa
    PLUGIN_CODE Vlq1
    FORMATS ${VELQ_FORMATS}
    LV2URI "${VELQ_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    AU_MAIN_TYPE kAudioUnitType_Effect
    VST3_CATEGORIES Fx EQ Distortion)

file(GLOB_RECURSE VELQ_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/source/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/source/*.h")
if(APPLE)
    file(GLOB_RECURSE VELQ_MAC_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/source/*.mm")
    list(APPEND VELQ_SOURCES ${VELQ_MAC_SOURCES})
    # The native needle layer holds its views weakly and its layers under ARC.
    set_source_files_properties(${VELQ_MAC_SOURCES} PROPERTIES
        COMPILE_OPTIONS "-fobjc-arc" SKIP_UNITY_BUILD_INCLUSION ON)
endif()
target_sources(VELQ PRIVATE ${VELQ_SOURCES})
target_include_directories(VELQ PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
include(VelqGritLabTables)
velq_embed_gritlab_tables(VELQ)

# Debian's JUCE replaces the LV2 URI with the plug-in name unless the macro
# reaches the compiler directly.
target_compile_definitions(VELQ
    PUBLIC
        JucePlugin_LV2URI="${VELQ_LV2_URI}"
        VELQ_VERSION_STRING="${VELQ_VERSION}"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(VELQ
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

if(APPLE)
    target_link_libraries(VELQ PRIVATE "-framework CoreVideo" "-framework QuartzCore")
endif()

if(VELQ_HAS_RESOURCES)
    target_link_libraries(VELQ PRIVATE VelqBinaryData)
    target_compile_definitions(VELQ PUBLIC VELQ_HAS_BINARY_DATA=1)
endif()

# Our own sources compile as a few unity batches; JUCE's module files stay separate.
set_target_properties(VELQ PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
file(GLOB _velq_juce_module_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.mm")
set_source_files_properties(${_velq_juce_module_sources} TARGET_DIRECTORY VELQ
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# velq-cli's bench hosts LV2 plug-ins beside VELQ. Only the hosting module's own files
# need the switch (it adds the LV2PluginFormat class and the lilv it builds on), so the
# rest of the shared code compiles exactly as before.
set_source_files_properties(
    "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp"
    "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp"
    TARGET_DIRECTORY VELQ PROPERTIES COMPILE_DEFINITIONS JUCE_PLUGINHOST_LV2=1)
velq_build_bundled_lv2_libraries_without_ubsan(VELQ)

# The sanitizer's runtime comes with the host program that loads a plug-in module, so a
# sanitizer build's modules leave its symbols undefined (JUCE links them --no-undefined).
if(VELQ_SANITIZE)
    foreach(format VST3 LV2)
        target_link_options(VELQ_${format} PRIVATE "-Wl,-z,undefs")
    endforeach()
endif()

# Helper for every executable that reuses the plug-in's compiled code (tests, CLI,
# benchmarks): JUCE is compiled once, inside VELQ.
function(velq_link_shared_code target)
    target_link_libraries(${target} PRIVATE VELQ)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:VELQ,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:VELQ,COMPILE_DEFINITIONS>)
    if(VELQ_HAS_RESOURCES)
        target_include_directories(${target} PRIVATE
            $<TARGET_PROPERTY:VelqBinaryData,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
endfunction()

# Licence texts travel inside each bundle: ours, and those of the embedded fonts.
set(VELQ_BUNDLE_LICENCES "${PROJECT_SOURCE_DIR}/LICENSE" ${VELQ_FONT_LICENCES})
set(_velq_vst3_resources "$<TARGET_FILE_DIR:VELQ_VST3>/../Resources/licences")
set(_velq_lv2_resources "$<TARGET_FILE_DIR:VELQ_LV2>/licences")
add_custom_command(TARGET VELQ_VST3 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_velq_vst3_resources}"
    COMMAND ${CMAKE_COMMAND} -E copy ${VELQ_BUNDLE_LICENCES} "${_velq_vst3_resources}"
    VERBATIM)
add_custom_command(TARGET VELQ_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_velq_lv2_resources}"
    COMMAND ${CMAKE_COMMAND} -E copy ${VELQ_BUNDLE_LICENCES} "${_velq_lv2_resources}"
    VERBATIM)
