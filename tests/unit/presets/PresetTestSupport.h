#pragma once

#include "presets/VelqPresetManager.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

/** Helpers shared by the preset tests. Test files are compiled in unity batches, so
    everything here lives in its own namespace. */
namespace velq::test::presets
{
/** The five parameters presets must never touch, written out independently. */
inline const std::set<std::string>& workflowIds()
{
    static const std::set<std::string> ids{"osRealtime", "osRender", "eqBypass", "satBypass",
                                           "bypass"};
    return ids;
}

using Values = std::map<std::string, float>;

/** Every parameter's value in its own units. */
inline Values snapshot(juce::AudioProcessor& processor)
{
    Values values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            values[ranged->getParameterID().toStdString()] =
                ranged->convertFrom0to1(ranged->getValue());
    return values;
}

inline float defaultOf(juce::AudioProcessor& processor, const std::string& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (ranged->getParameterID().toStdString() == id)
                return ranged->convertFrom0to1(ranged->getDefaultValue());
    ADD_FAILURE() << "no parameter " << id;
    return 0.0f;
}

/** Moves every parameter away from its default, workflow parameters included. */
inline void setEverythingAwayFromDefaults(juce::AudioProcessor& processor)
{
    const Values values{
        {"eqMode", 1},       {"satMode", 1},  {"osRealtime", 3},   {"osRender", 0},
        {"inputTrim", -4.5}, {"autoGain", 0}, {"eqBypass", 1},     {"satBypass", 1},
        {"eqLink", 0},       {"satLink", 0},  {"bypass", 1},       {"vintage", 1},
        {"aLowGain", 2.3f},  {"aLowFreq", 6}, {"aHighGain", -3},   {"aHighFreq", 1},
        {"aDrive", 12.5f},   {"aSatType", 1}, {"aMix", 33.3f},     {"aOutputTrim", 5},
        {"bLowGain", -5.9f}, {"bLowFreq", 0}, {"bHighGain", 4.4f}, {"bHighFreq", 7},
        {"bDrive", 17},      {"bSatType", 1}, {"bMix", 2.5f},      {"bOutputTrim", -15.9f}};
    for (const auto& [id, value] : values)
        setParameter(processor, id, value);
}

/** Expects the musical parameters to hold `expected` where listed and their defaults
    elsewhere, and the workflow parameters to hold their `before` values. */
inline void expectPresetResult(juce::AudioProcessor& processor, const Values& expected,
                               const Values& before)
{
    constexpr float tolerance = 1.0e-4f; // parameters snap floats to their 0.1 steps
    for (const auto& [id, value] : snapshot(processor))
    {
        SCOPED_TRACE(id);
        if (workflowIds().count(id) != 0)
            EXPECT_EQ(value, before.at(id));
        else if (const auto listed = expected.find(id); listed != expected.end())
            EXPECT_NEAR(value, listed->second, tolerance);
        else
            EXPECT_NEAR(value, defaultOf(processor, id), tolerance);
    }
}

/** A folder in the temporary directory, removed with everything in it. */
class TemporaryFolder
{
public:
    TemporaryFolder() : folder(juce::File::createTempFile("velq-presets"))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    const juce::File& get() const { return folder; }
    juce::File operator/(const juce::String& relativePath) const
    {
        return folder.getChildFile(relativePath);
    }

    /** Every file and folder below, as paths relative to the folder. */
    std::set<std::string> contents() const
    {
        std::set<std::string> paths;
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true))
            paths.insert(f.getRelativePathFrom(folder).toStdString());
        return paths;
    }

private:
    juce::File folder;
};

/** A preset document with the given PARAM elements and root attributes. */
inline std::string presetText(const std::string& params, const std::string& rootAttributes = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS" + rootAttributes +
           ">\r\n" + params + "</PARAMETERS>\r\n";
}

inline std::string param(const std::string& id, const std::string& value)
{
    return "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\r\n";
}

inline juce::File writeBytes(const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    file.create(); // replaceWithData would delete the file for empty content
    file.appendData(bytes.data(), bytes.size());
    return file;
}
} // namespace velq::test::presets
