# Licence texts travel inside each bundle: ours, and those of the embedded fonts.
function(velq_copy_licences_into_bundles)
    set(licences "${PROJECT_SOURCE_DIR}/LICENSE" ${VELQ_FONT_LICENCES})
    set(vst3_resources "$<TARGET_FILE_DIR:VELQ_VST3>/../Resources/licences")
    set(lv2_resources "$<TARGET_FILE_DIR:VELQ_LV2>/licences")
    add_custom_command(TARGET VELQ_VST3 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${vst3_resources}"
        COMMAND ${CMAKE_COMMAND} -E copy ${licences} "${vst3_resources}"
        VERBATIM)
    add_custom_command(TARGET VELQ_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${lv2_resources}"
        COMMAND ${CMAKE_COMMAND} -E copy ${licences} "${lv2_resources}"
        VERBATIM)
endfunction()
