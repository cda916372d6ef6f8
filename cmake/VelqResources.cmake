# Embedded pictures and fonts. Fonts arrive through npm (see package.json); a missing
# file is a set-up problem, so say which one and how to fix it.
set(VELQ_RESOURCE_FILES "")
set(VELQ_FONT_LICENCES "")
set(VELQ_HAS_RESOURCES OFF)

file(GLOB VELQ_RESOURCE_PNGS CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png")
list(APPEND VELQ_RESOURCE_FILES ${VELQ_RESOURCE_PNGS})

if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/VelqFonts.cmake")
    include(VelqFonts)
endif()

if(VELQ_RESOURCE_FILES)
    juce_add_binary_data(VelqBinaryData NAMESPACE VelqBinary HEADER_NAME VelqBinaryData.h
        SOURCES ${VELQ_RESOURCE_FILES})
    # JUCE regenerates the embedded data only when the list of files changes; an edited
    # picture or font must regenerate it too.
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_VelqBinaryData/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${VELQ_RESOURCE_FILES})
    # The plug-in is a shared object: keep the resource symbols private to it.
    set_target_properties(VelqBinaryData PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    set(VELQ_HAS_RESOURCES ON)
endif()
