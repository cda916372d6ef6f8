#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Saving and restoring the parameter tree inside the host's binary XML envelope,
    with the repairs that keep old or damaged projects loadable. */
namespace velq::state
{
inline constexpr const char* versionAttribute = "velqStateVersion";
inline constexpr const char* currentVersion = "3";
/** A parameter that older versions stored and that no longer exists. */
inline constexpr const char* droppedParameterId = "gritRevision";

/** Writes the envelope (magic, length, single-line XML, zero byte) into destination. */
void write(juce::AudioProcessorValueTreeState& tree, juce::MemoryBlock& destination);

/** The XML inside an envelope, or nullptr when the block is too short, foreign,
    empty or does not parse. Never reads past sizeInBytes. */
std::unique_ptr<juce::XmlElement> parseEnvelope(const void* data, int sizeInBytes);

/** Drops the obsolete parameter and binary attributes, strips non-finite values so they
    fall back to defaults, clamps values into their parameter's range and appends every
    parameter the state does not mention. */
void repair(juce::XmlElement& root, const juce::AudioProcessor& processor);

/** A preset document rather than a saved state: it carries a preset version and no state
    version. Every state this plug-in saves carries the state version, so saved states
    never read as presets. */
bool isPresetDocument(const juce::XmlElement& root);

/** Replaces the tree with the repaired state; false (and nothing changed) when the
    data is not a state of this plug-in. A preset document inside the envelope (the state
    of an LV2 factory preset) is applied as a preset pick instead: musical parameters reset
    and set as host gestures, workflow parameters and the other root properties kept,
    "selectedPresetKey" taken from the document; a newer preset version is refused. */
bool read(juce::AudioProcessorValueTreeState& tree, const void* data, int sizeInBytes);
} // namespace velq::state
