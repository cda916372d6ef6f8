#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velq::lv2
{
/** Corrections to the description JUCE's LV2 helper writes into the bundle (manifest.ttl
    and dsp.ttl), made at build time right after it. Each correction looks for the text
    JUCE 7.0.5 writes and fails when it is not there, so a JUCE that writes differently
    stops the build instead of shipping a half-corrected description. Running the
    corrections twice gives the same files. */
class Lv2Description
{
public:
    Lv2Description(juce::String manifestTtl, juce::String dspTtl);

    /** JUCE gives a choice's scale points normalised values (0, 0.33, 0.67, 1) while the
        parameter's range is its item indices (0..3): a host offering the labels would send
        the wrong setting. Each scale point gets its item's index. */
    juce::Result useRealScalePointValues(const juce::AudioProcessor& processor);

    /** Declares the plug-in an equaliser (lv2:EQPlugin) so hosts file it under EQ. */
    juce::Result declareEqualiserClass();

    /** VELQ's own entry point (source/lv2) instantiates under whatever block-length features
        and options a host offers and splits long runs itself, so the options and the bounded
        block length become optional features, and the description names the longest block
        VELQ prepares for as the plug-in's maximum block length (Audacity keeps below it). */
    juce::Result declareHostBlockLengthsOptional(int64_t maximumBlockLength);

    /** Fails unless the ports are numbered as VELQ's entry point expects them
        (velq::lv2::Lv2Instance): the audio ports first, then the atom input and output. */
    juce::Result checkPortLayout() const;

    /** Drops the maintainer's empty mailbox ("foaf:mbox <>" resolves to the description
        file itself). */
    void dropEmptyMailbox();

    /** Replaces JUCE's program presets (the single "Default" program, which does nothing)
        and any factory entries of an earlier run with the given entries. */
    void replacePresetEntries(const juce::String& manifestEntries);

    const juce::String& getManifest() const noexcept { return manifest; }
    const juce::String& getDsp() const noexcept { return dsp; }

    /** Where the factory entries begin in manifest.ttl. */
    static constexpr const char* factoryPresetsMarker = "# VELQ factory presets";

private:
    juce::Result rewriteScalePoints(const juce::String& iri, int numItems);

    juce::String manifest, dsp;
};
} // namespace velq::lv2
