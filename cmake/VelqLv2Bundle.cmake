# The LV2 bundle's description, completed after JUCE's helper has written it (both run after
# every build of VELQ_LV2, in this order): real scale-point values, the plug-in class, no
# empty maintainer mailbox, and the factory presets in place of JUCE's single program
# (tools/lv2 says how).
function(velq_complete_lv2_bundle)
    add_dependencies(VELQ_LV2 velq-lv2-bundle)
    # A new tool relinks the module, so that the steps after the link run again.
    set_property(TARGET VELQ_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:velq-lv2-bundle>)
    add_custom_command(TARGET VELQ_LV2 POST_BUILD
        COMMAND velq-lv2-bundle "$<TARGET_FILE_DIR:VELQ_LV2>"
        VERBATIM)
endfunction()
