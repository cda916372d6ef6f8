# The factory presets as VST3 preset files (tools/vst3), written after every build of
# VELQ_VST3 into VELQ_VST3_PRESETS_DIR as <vendor>/<plug-in name>/<preset>.vstpreset; the
# install rules and tools/install.sh copy that tree where hosts look for VST3 presets.
set(VELQ_VST3_PRESETS_DIR "${PROJECT_BINARY_DIR}/vst3-presets")

function(velq_make_vst3_factory_presets)
    add_dependencies(VELQ_VST3 velq-vst3-presets)
    # A new tool relinks the module, so that the steps after the link run again.
    set_property(TARGET VELQ_VST3 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:velq-vst3-presets>)
    add_custom_command(TARGET VELQ_VST3 POST_BUILD
        COMMAND velq-vst3-presets "$<TARGET_FILE:VELQ_VST3>" "${VELQ_VST3_PRESETS_DIR}"
        VERBATIM)
endfunction()
