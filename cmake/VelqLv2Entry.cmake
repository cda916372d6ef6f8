# VELQ's own LV2 entry points (source/lv2), compiled into the LV2 module only. JUCE's LV2
# wrapper is compiled with its two entry points renamed, so that hosts find VELQ's
# lv2_descriptor and lv2ui_descriptor, which hand out JUCE's descriptors with VELQ's
# instantiation (any block-length options a host offers) and runs of any length.
function(velq_wrap_juce_lv2_entry)
    file(GLOB _velq_lv2_entry CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/source/lv2/*.cpp" "${PROJECT_SOURCE_DIR}/source/lv2/*.h")
    target_sources(VELQ_LV2 PRIVATE ${_velq_lv2_entry})
    set_source_files_properties(
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
        TARGET_DIRECTORY VELQ_LV2 PROPERTIES COMPILE_DEFINITIONS
            "lv2_descriptor=juce_lv2_descriptor;lv2ui_descriptor=juce_lv2ui_descriptor")
endfunction()
