#include "ScriptedSession.h"

namespace velq::test
{
const std::vector<std::vector<Move>>& scriptedSession()
{
    static const std::vector<std::vector<Move>> session = {
        {{"aDrive", 9}, {"bDrive", 14}, {"aLowGain", 4}, {"bHighGain", -5}},
        {{"inputTrim", 6}, {"aMix", 40}, {"aOutputTrim", -8}},
        {{"aSatType", 1}},
        {{"osRealtime", 3}},
        {{"eqMode", 1}, {"satMode", 1}, {"vintage", 1}},
        {{"eqLink", 0}, {"satLink", 0}, {"bLowFreq", 7}, {"bHighFreq", 0}},
        {{"autoGain", 0}, {"bSatType", 1}, {"aDrive", 18}},
        {{"osRealtime", 0}},
        {{"satBypass", 1}},
        {{"eqBypass", 1}, {"osRealtime", 2}},
        {{"bypass", 1}},
        {{"osRealtime", 1}},
        {{"bypass", 0}, {"satBypass", 0}, {"eqBypass", 0}},
        {{"aSatType", 0}, {"bSatType", 0}, {"vintage", 0}, {"osRealtime", 3}},
        // Inactive sides (no mix on one, no drive on the other), Cream and then Grit at 4x.
        {{"aMix", 0}, {"bDrive", 0}, {"osRealtime", 2}},
        {{"aMix", 100}, {"bDrive", 11}, {"aSatType", 1}, {"satMode", 0}, {"eqMode", 0}},
        {{"bSatType", 1}, {"aDrive", 0}, {"osRealtime", 0}, {"vintage", 1}},
        // The host's own bypass, alone and together with VELQ's.
        {{"hostBypass", 1}},
        {{"bypass", 1}, {"aDrive", 6}},
        {{"hostBypass", 0}},
        {{"bypass", 0}},
        // Offline rendering switches to the render oversampling choice.
        {{"offline", 1}, {"osRender", 3}, {"aDrive", 15}},
        {{"offline", 0}, {"aLowGain", -6}, {"bHighGain", 6}},
        // Silence in; the change of factor clears every state, so the silence shortcut takes
        // over once the fade is through. Then signal again.
        {{"silence", 1}, {"osRealtime", 1}},
        {{"silence", 0}},
    };
    return session;
}

void ScriptedHost::apply(const Move& move)
{
    const juce::String id(move.id);
    if (id == "offline")
        processor.setNonRealtime(move.value > 0.5f);
    else if (id == "hostBypass")
        hostBypass = move.value > 0.5f;
    else if (id == "silence")
        silentInput = move.value > 0.5f;
    else
        setParameter(processor, id, move.value);
}

void ScriptedHost::fill(juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, silentInput ? 0.0f : random.nextFloat() - 0.5f);
}
} // namespace velq::test
