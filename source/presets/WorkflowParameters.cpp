/*
 * Decides which parameters presets store, using a list built once from the workflow flags in the
 * parameter tables.
 */
#include "WorkflowParameters.h"

#include "processor/ParameterLayout.h"

namespace velq
{
const juce::StringArray& workflowParameterIds()
{
    static const juce::StringArray ids = parameterIdsWhere(true);
    return ids;
}

bool shouldStoreInPreset(const juce::String& parameterId)
{
    // The false argument turns off case folding.
    return !workflowParameterIds().contains(parameterId, false);
}
} // namespace velq
