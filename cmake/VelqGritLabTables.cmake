# The Grit lab branch tables live as float32 little-endian data beside the DSP sources.
# The build turns the committed data file into an array of words and links it into the
# given target; tools/gritlab/generate_gritlab_tables.py regenerates the data file.
set(VELQ_GRITLAB_TABLE_FILE
    "${CMAKE_CURRENT_LIST_DIR}/../source/dsp/saturation/grit/GritLabTables.bin")
set(VELQ_GRITLAB_TABLE_GENERATOR
    "${CMAKE_CURRENT_LIST_DIR}/../tools/gritlab/generate_gritlab_tables.py")
set(_velq_embed_words_script "${CMAKE_CURRENT_LIST_DIR}/VelqEmbedWords.cmake")

function(velq_embed_gritlab_tables target)
    set(_source "${CMAKE_CURRENT_BINARY_DIR}/generated/GritLabTableData.cpp")
    add_custom_command(OUTPUT "${_source}"
        COMMAND "${CMAKE_COMMAND}"
            "-DINPUT=${VELQ_GRITLAB_TABLE_FILE}" "-DOUTPUT=${_source}"
            -DNAMESPACE=velq::gritlab -DSYMBOL=tableBits
            -P "${_velq_embed_words_script}"
        DEPENDS "${VELQ_GRITLAB_TABLE_FILE}" "${_velq_embed_words_script}"
        COMMENT "Embedding the Grit lab tables"
        VERBATIM)

    add_library(VelqGritLabTableData STATIC "${_source}")
    # The plug-in is a shared object: keep the table symbol private to it.
    set_target_properties(VelqGritLabTableData PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${target} PRIVATE VelqGritLabTableData)
endfunction()

# The committed data file must be exactly what the generator writes.
find_program(VELQ_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(VELQ_SYSTEM_PYTHON AND (VELQ_BUILD_TESTS OR NOT DEFINED VELQ_BUILD_TESTS))
    set(_regenerated "${CMAKE_CURRENT_BINARY_DIR}/generated/GritLabTables.regenerated.bin")
    add_test(NAME gritlab_tables_regenerate
        COMMAND "${VELQ_SYSTEM_PYTHON}" "${VELQ_GRITLAB_TABLE_GENERATOR}" "${_regenerated}")
    add_test(NAME gritlab_tables_match_generator
        COMMAND "${CMAKE_COMMAND}" -E compare_files "${_regenerated}" "${VELQ_GRITLAB_TABLE_FILE}")
    set_tests_properties(gritlab_tables_regenerate PROPERTIES
        FIXTURES_SETUP gritlab_regenerated LABELS unit)
    set_tests_properties(gritlab_tables_match_generator PROPERTIES
        FIXTURES_REQUIRED gritlab_regenerated LABELS unit)
endif()
