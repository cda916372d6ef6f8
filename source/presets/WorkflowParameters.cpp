#include "WorkflowParameters.h"

#include "processor/ParameterLayout.h"

namespace velq
{
const juce::StringArray& workflowParameterIds()
{
    static const juce::StringArray ids{velq::ids::osRealtime, velq::ids::osRender,
                                       velq::ids::eqBypass, velq::ids::satBypass,
                                       velq::ids::bypass};
    return ids;
}

bool shouldStoreInPreset(const juce::String& parameterId)
{
    return !workflowParameterIds().contains(parameterId, false);
}
} // namespace velq
