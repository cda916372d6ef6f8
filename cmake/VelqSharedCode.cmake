# Programs that reuse the plug-in's compiled code (tests, velq-cli, benchmarks) link the
# shared-code target: JUCE and our sources are compiled once, inside VELQ.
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

# JUCE's LV2 plug-in hosting (the LV2PluginFormat class and the lilv it builds on) for a
# program that also links the shared code, which is built without it so that the shipped
# plug-ins do not carry a plug-in host. The program compiles its own copy of the module's
# two hosting files with hosting switched on; the linker takes the program's copy and
# leaves the shared code's, which defines nothing more.
function(velq_add_lv2_hosting target)
    target_sources(${target} PRIVATE
        "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp"
        "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp")
    set_source_files_properties(
        "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp"
        "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp"
        TARGET_DIRECTORY ${target} PROPERTIES
            COMPILE_DEFINITIONS JUCE_PLUGINHOST_LV2=1
            SKIP_UNITY_BUILD_INCLUSION ON)
    target_compile_definitions(${target} PRIVATE JUCE_PLUGINHOST_LV2=1)
    velq_build_bundled_lv2_libraries_without_ubsan(${target})
endfunction()
