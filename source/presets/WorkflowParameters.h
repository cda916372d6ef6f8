#pragma once

#include <juce_core/juce_core.h>

namespace velq
{
/** Parameters that describe how the plug-in runs rather than how it sounds
    (oversampling and the bypasses). Presets and the undo history leave them alone. */
const juce::StringArray& workflowParameterIds();

/** False exactly for the workflow identifiers, compared case-sensitively; true for
    everything else, unknown and empty identifiers included. */
bool shouldStoreInPreset(const juce::String& parameterId);
} // namespace velq
