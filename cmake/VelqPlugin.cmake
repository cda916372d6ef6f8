# The plug-in: its identity for hosts, its formats and its sources. JUCE compiles everything
# into the shared-code target "VELQ", which each format wrapper (VELQ_VST3, VELQ_LV2,
# VELQ_Standalone, and VELQ_AU on macOS) links.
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
# The LV2 entry points belong in the LV2 module alone (cmake/VelqLv2Entry.cmake).
list(FILTER VELQ_SOURCES EXCLUDE REGEX "/source/lv2/")
if(APPLE)
    file(GLOB_RECURSE VELQ_MAC_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/source/*.mm")
    list(APPEND VELQ_SOURCES ${VELQ_MAC_SOURCES})
    # The native needle layer holds its views weakly and its layers under ARC.
    set_source_files_properties(${VELQ_MAC_SOURCES} PROPERTIES
        COMPILE_OPTIONS "-fobjc-arc" SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_libraries(VELQ PRIVATE "-framework CoreVideo" "-framework QuartzCore")
endif()
target_sources(VELQ PRIVATE ${VELQ_SOURCES})
target_include_directories(VELQ PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
# Debian's JUCE replaces the LV2 URI with the plug-in name unless the macro reaches the
# compiler directly.
target_compile_definitions(VELQ PUBLIC
    JucePlugin_LV2URI="${VELQ_LV2_URI}"
    VELQ_VERSION_STRING="${VELQ_VERSION}")

include(VelqJuceOptions)
velq_use_juce_modules(VELQ)

include(VelqGritLabTables)
velq_embed_gritlab_tables(VELQ)

if(VELQ_HAS_RESOURCES)
    target_link_libraries(VELQ PRIVATE VelqBinaryData)
    target_compile_definitions(VELQ PUBLIC VELQ_HAS_BINARY_DATA=1)
endif()

# Our own sources compile as a few unity batches; JUCE's module files stay separate.
set_target_properties(VELQ PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
file(GLOB _velq_juce_module_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.mm")
set_source_files_properties(${_velq_juce_module_sources} TARGET_DIRECTORY VELQ
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Asks juce_gui_basics.h for JUCE's X11 declarations, which only a file of its own can.
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/source/editor/EmbeddedWindowSizeHints.cpp"
    TARGET_DIRECTORY VELQ PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

velq_leave_sanitizer_runtime_to_the_host(VELQ_VST3 VELQ_LV2)

include(VelqSharedCode)
include(VelqBundleLicences)
velq_copy_licences_into_bundles()
