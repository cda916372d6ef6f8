#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace velq::cli
{
/** An installed LV2 plug-in loaded through JUCE's own LV2 hosting, as a DAW on Linux would
    load it, to be timed beside VELQ in the same process. */
class PeerPlugin
{
public:
    /** Loads the plug-in with this URI from the standard LV2 folders (and LV2_PATH), prepared
        for stereo at the given rate and block size; fails the command if it cannot. */
    PeerPlugin(const juce::String& uri, double sampleRate, int blockSize);
    ~PeerPlugin();

    /** Sets a control by its LV2 symbol ("symbol=value", in the control's own units); fails
        the command on an unknown symbol or a value that is not a number. */
    void set(const juce::String& assignment);

    juce::AudioPluginInstance& processor() { return *instance; }
    const juce::String& getUri() const { return uri; }

private:
    juce::String uri;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace velq::cli
