#include "FactoryPresetTable.h"
#include "support/AudioCallbackScope.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

/** Where the bundles under test are: this build's own, unless the environment names others
    (the package test points these into an unpacked package). */
juce::String bundleLocation(const char* environmentName, const char* builtLocation)
{
    const auto* chosen = std::getenv(environmentName);
    return chosen != nullptr && *chosen != 0 ? juce::String(chosen) : juce::String(builtLocation);
}

/** An installed VELQ LV2 that JUCE's LV2 hosting would load in place of the bundle under test:
    it always loads the system's LV2 folders first and keeps the first of two bundles with
    one URI (HostTestMain empties ~/.lv2 for the same reason). */
juce::File installedLv2ShadowingTheBundleUnderTest()
{
    const juce::File underTest(bundleLocation("VELQ_HOST_TEST_LV2_DIR", VELQ_LV2_DIR));
    for (const auto* folder :
         {"/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2"})
        if (const auto installed = juce::File(folder).getChildFile("VELQ.lv2");
            installed.getChildFile("manifest.ttl").existsAsFile() &&
            installed.getParentDirectory() != underTest)
            return installed;
    return {};
}

#define SKIP_IF_AN_INSTALLED_LV2_SHADOWS_THE_BUNDLE_UNDER_TEST()                                   \
    if (const auto installed = installedLv2ShadowingTheBundleUnderTest(); installed.exists())      \
    GTEST_SKIP() << installed.getFullPathName()                                                    \
                 << " would be tested in place of the bundle under test (remove the package)"

/** The bundle under test, loaded through JUCE's hosting code as a DAW would. */
struct HostedPlugin
{
    juce::AudioPluginFormatManager manager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    explicit HostedPlugin(const juce::String& formatName)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        if (formatName == "VST3")
        {
            auto* format = new juce::VST3PluginFormat();
            manager.addFormat(format);
            format->findAllTypesForFile(
                types, bundleLocation("VELQ_HOST_TEST_VST3_BUNDLE", VELQ_VST3_BUNDLE));
        }
        else
        {
            auto* format = new juce::LV2PluginFormat();
            manager.addFormat(format);
            const auto found = format->searchPathsForPlugins(
                juce::FileSearchPath(bundleLocation("VELQ_HOST_TEST_LV2_DIR", VELQ_LV2_DIR)), true,
                false);
            EXPECT_TRUE(found.contains(VELQ_LV2_URI)) << found.joinIntoString(", ");
            format->findAllTypesForFile(types, VELQ_LV2_URI);
        }
        if (types.isEmpty())
            return;
        description = *types[0];
        juce::String error;
        instance = manager.createPluginInstance(description, rate, blockSize, error);
        EXPECT_TRUE(error.isEmpty()) << error;
        if (instance != nullptr)
            instance->enableAllBuses();
    }

    /** VELQ's parameter of that name. JUCE's LV2 hosting adds the host's lv2:enabled port as
        a bypass parameter of its own, which may carry the same name; VST3 has just one. */
    juce::AudioProcessorParameter* parameter(const juce::String& name) const
    {
        juce::AudioProcessorParameter* hostBypass = nullptr;
        for (auto* p : instance->getParameters())
            if (p->getName(100) == name)
            {
                if (p != instance->getBypassParameter())
                    return p;
                hostBypass = p;
            }
        return hostBypass;
    }

    void set(const juce::String& name, float normalised)
    {
        auto* p = parameter(name);
        ASSERT_NE(p, nullptr) << name;
        p->beginChangeGesture();
        p->setValueNotifyingHost(normalised);
        p->endChangeGesture();
    }

    void prepare()
    {
        instance->setPlayConfigDetails(2, 2, rate, blockSize);
        instance->prepareToPlay(rate, blockSize);
    }

    /** Processes a stereo signal block by block, in place. */
    void process(juce::AudioBuffer<float>& audio)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin(blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start, n);
            const velq::test::AudioCallbackScope audioCallback;
            instance->processBlock(block, midi);
        }
    }

    /** Moves to a new oversampling choice while playing and returns the latency the host
        hears of (through the plug-in's latency timer and the format's own channel). */
    int latencyForChoice(int choice)
    {
        set("Realtime OS", (float)choice / 3.0f);
        juce::AudioBuffer<float> silence(2, blockSize * 8);
        silence.clear();
        process(silence); // the change lands at the silent point of a 4 ms fade
        pumpMessages(150);
        silence.clear();
        process(silence); // LV2 reports latency through a port written while running
        pumpMessages(50);
        return instance->getLatencySamples();
    }
};

juce::AudioBuffer<float> noise(int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    juce::Random random(seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(ch, i, 0.5f * random.nextFloat() - 0.25f);
    return buffer;
}

/** Runs the same noise through both instances and compares their outputs from sample
    `from` on; returns the first one's output. */
juce::AudioBuffer<float> expectSameOutput(HostedPlugin& first, HostedPlugin& second, int numSamples,
                                          int from, float tolerance)
{
    auto a = noise(numSamples, 3);
    auto b = a;
    first.process(a);
    second.process(b);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < a.getNumSamples(); ++i)
        {
            EXPECT_NEAR(a.getSample(ch, i), b.getSample(ch, i), tolerance) << ch << ":" << i;
            if (std::abs(a.getSample(ch, i) - b.getSample(ch, i)) > tolerance)
                return a;
        }
    return a;
}

class RealHost : public ::testing::TestWithParam<const char*>
{
protected:
    bool isLv2() const { return juce::String(GetParam()) == "LV2"; }

    void SetUp() override
    {
        if (isLv2())
            SKIP_IF_AN_INSTALLED_LV2_SHADOWS_THE_BUNDLE_UNDER_TEST();
        plugin = std::make_unique<HostedPlugin>(GetParam());
        ASSERT_NE(plugin->instance, nullptr) << "the " << GetParam() << " bundle did not load";
    }
    std::unique_ptr<HostedPlugin> plugin;
};
} // namespace

TEST_P(RealHost, IdentityParametersAndBuses)
{
    auto& p = *plugin->instance;
    EXPECT_EQ(p.getName(), "VELQ");
    EXPECT_EQ(p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(p.getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE(p.acceptsMidi());
    if (!isLv2()) // hosts list and sort by these sub-categories
        EXPECT_EQ(plugin->description.category, "Fx|EQ|Distortion");

    const char* expectedNames[] = {
        "EQ Mode",   "Sat Mode",    "Realtime OS", "Render OS",   "Input",     "Autogain",
        "EQ In",     "Sat In",      "EQ Link",     "Sat Link",    "Bypass",    "Vintage",
        "L/M LF",    "L/M LF Freq", "L/M HF",      "L/M HF Freq", "L/M Drive", "L/M Type",
        "L/M Mix",   "L/M Output",  "R/S LF",      "R/S LF Freq", "R/S HF",    "R/S HF Freq",
        "R/S Drive", "R/S Type",    "R/S Mix",     "R/S Output"};
    const auto& parameters = p.getParameters();
    if (isLv2())
    {
        // LV2 properties have no order (JUCE lists them by URI), and the host adds the
        // lv2:enabled port, which the plug-in maps onto its own bypass.
        juce::StringArray names;
        for (auto* parameter : parameters)
            if (parameter != p.getBypassParameter())
                names.add(parameter->getName(100));
        names.sort(false);
        juce::StringArray expected(expectedNames, 28);
        expected.sort(false);
        EXPECT_EQ(names, expected);
        EXPECT_EQ(parameters.size(), 29);
        return;
    }
    ASSERT_EQ(parameters.size(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(parameters[i]->getName(100), expectedNames[i]) << "parameter " << i;
}

// Run again by host.realtime_at_rest.juce_hosting, where the plug-in may take nothing but
// JUCE's callback lock on the audio thread while nothing changes. Blocks shorter than the
// prepared size, then full ones again: hosts split their cycles at automation points and
// loop ends.
TEST_P(RealHost, NothingChangingTheAudioThreadMeetsOnlyTheCallbackLock)
{
    plugin->prepare();
    auto audio = noise((int)rate, 5);
    juce::MidiBuffer midi;
    int start = 0;
    for (const int length : {512, 64, 512, 1, 511, 512, 300, 512, 7, 512})
        for (int repeat = 0; repeat < 8; ++repeat, start += length)
        {
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start, length);
            const velq::test::AudioCallbackScope audioCallback;
            plugin->instance->processBlock(block, midi);
        }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < start; ++i)
            ASSERT_TRUE(std::isfinite(audio.getSample(ch, i))) << ch << ":" << i;
}

TEST_P(RealHost, LatencyFollowsTheOversamplingChoice)
{
    plugin->prepare();
    std::vector<int> latencies;
    for (int choice = 0; choice < 4; ++choice)
        latencies.push_back(plugin->latencyForChoice(choice));
    EXPECT_EQ(latencies[0], 0);
    for (int choice = 1; choice < 4; ++choice)
        EXPECT_GT(latencies[(size_t)choice], latencies[(size_t)choice - 1]) << "choice " << choice;
}

TEST_P(RealHost, AudioPassesAndHostBypassIsTheDelayedInput)
{
    plugin->prepare();
    const auto latency = plugin->latencyForChoice(2);
    ASSERT_GT(latency, 0);

    auto processed = noise((int)rate, 1);
    plugin->process(processed);
    const auto rms = processed.getRMSLevel(0, blockSize * 10, blockSize * 40);
    EXPECT_GT(rms, 0.05f);
    EXPECT_LT(rms, 0.5f);

    auto* bypass = plugin->instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    bypass->setValueNotifyingHost(1.0f); // JUCE inverts it onto LV2's lv2:enabled port
    const auto input = noise((int)rate, 2);
    auto output = input;
    plugin->process(output);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = blockSize * 4; i < output.getNumSamples(); ++i) // after the 20 ms crossfade
            ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i - latency)) << ch << ":" << i;
}

TEST_P(RealHost, VelqBypassIsTheDelayedInputWhileTheHostKeepsThePluginOn)
{
    // In LV2 the host's bypass (lv2:enabled) is a port of its own; VELQ's "Bypass" must
    // still work while the host keeps the plug-in enabled, as hosts do.
    plugin->prepare();
    const auto latency = plugin->latencyForChoice(2);
    ASSERT_GT(latency, 0);
    auto* hostBypass = plugin->instance->getBypassParameter();
    ASSERT_NE(hostBypass, nullptr);
    plugin->set("Bypass", 1.0f);
    if (isLv2())
    {
        ASSERT_NE(hostBypass, plugin->parameter("Bypass")) << "VELQ's own is a different one";
        hostBypass->setValueNotifyingHost(0.0f);
    }
    const auto input = noise((int)rate, 5);
    auto output = input;
    plugin->process(output);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = blockSize * 4; i < output.getNumSamples(); ++i)
            ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i - latency)) << ch << ":" << i;
}

TEST_P(RealHost, StateRestoredIntoAFreshInstanceGivesIdenticalOutput)
{
    plugin->set("L/M Drive", 9.0f / 18.0f);
    plugin->set("Sat Link", 0.0f);
    plugin->set("R/S Drive", 14.0f / 18.0f);
    plugin->set("R/S Type", 1.0f);
    plugin->set("L/M HF", 0.75f);
    plugin->set("Realtime OS", 0.0f);
    plugin->prepare();
    juce::AudioBuffer<float> warmUp(2, blockSize);
    warmUp.clear();
    plugin->process(warmUp); // lets the parameter changes reach the processor

    juce::MemoryBlock state;
    plugin->instance->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    HostedPlugin fresh(GetParam());
    ASSERT_NE(fresh.instance, nullptr);
    fresh.instance->setStateInformation(state.getData(), (int)state.getSize());
    fresh.prepare();
    fresh.process(warmUp);
    pumpMessages(50);

    for (int i = 0; i < 28; ++i)
        EXPECT_NEAR(fresh.instance->getParameters()[i]->getValue(),
                    plugin->instance->getParameters()[i]->getValue(), 1e-6f)
            << plugin->instance->getParameters()[i]->getName(100);

    plugin->prepare();
    fresh.prepare();
    expectSameOutput(*plugin, fresh, blockSize * 40, 0, 0.0f);
}

TEST_P(RealHost, NonFiniteParameterValuesKeepTheOutputFiniteAndRecover)
{
    // A host may pass NaN on: LV2 control ports arrive unchecked and JUCE's float and bool
    // parameters store a NaN they are given. The output must stay finite, and once the
    // values are back it must match a twin that never saw a NaN (a poisoned filter or
    // smoother would stay NaN or silent).
    const char* names[] = {"Input",   "L/M LF",     "R/S HF",   "L/M Drive", "R/S Drive",
                           "L/M Mix", "R/S Output", "Autogain", "Vintage",   "EQ Link"};
    HostedPlugin twin(GetParam());
    ASSERT_NE(twin.instance, nullptr);
    for (auto* hosted : {plugin.get(), &twin})
    {
        hosted->set("L/M Drive", 0.5f);
        hosted->set("R/S Drive", 0.5f);
        hosted->prepare();
    }

    std::map<juce::String, float> before;
    for (auto* name : names)
    {
        auto* parameter = plugin->parameter(name);
        ASSERT_NE(parameter, nullptr) << name;
        before[name] = parameter->getValue();
        parameter->setValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
    }
    auto disturbed = noise(blockSize * 20, 4);
    auto undisturbed = disturbed;
    plugin->process(disturbed);
    twin.process(undisturbed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < disturbed.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(disturbed.getSample(ch, i))) << ch << ":" << i;

    for (auto* name : names)
        plugin->parameter(name)->setValueNotifyingHost(before[name]);
    const int settled = (int)rate / 2; // smoothers and filters have long forgotten the NaN
    const auto heard = expectSameOutput(*plugin, twin, (int)rate, settled, 1.0e-4f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT(heard.getRMSLevel(ch, settled, heard.getNumSamples() - settled), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Formats, RealHost, ::testing::Values("VST3", "LV2"));

namespace
{
float normalised(const velq::hosttest::ParameterFacts& facts, float value)
{
    return (value - facts.minimum) / (facts.maximum - facts.minimum);
}

/** Every parameter away from what any preset sets, as a host's automation would leave it. */
void moveEveryParameterAway(HostedPlugin& plugin, juce::AudioBuffer<float>& block)
{
    for (const auto& facts : velq::hosttest::parameterTable)
        plugin.set(facts.name, normalised(facts, facts.awayValue));
    block.clear();
    plugin.process(block);
}

/** After a pick, once the plug-in ran a block and announced its values: the preset's musical
    values, the workflow ones left where they were. */
void expectThePick(HostedPlugin& plugin, juce::AudioBuffer<float>& block,
                   const velq::hosttest::FactoryPresetFacts& preset)
{
    block.clear();
    plugin.process(block); // the plug-in announces its values while it runs
    pumpMessages(50);
    for (const auto& facts : velq::hosttest::parameterTable)
        EXPECT_NEAR(plugin.parameter(facts.name)->getValue(),
                    normalised(facts, velq::hosttest::expectedAfterPick(preset, facts)), 1.0e-4f)
            << facts.id;
}
} // namespace

// JUCE's LV2 hosting offers a plug-in's LV2 presets as its programs.
TEST(Lv2FactoryPresets, HostProgramsAreTheFactoryPresetsAndPickLikeVelqsOwnMenu)
{
    SKIP_IF_AN_INSTALLED_LV2_SHADOWS_THE_BUNDLE_UNDER_TEST();
    HostedPlugin plugin("LV2");
    ASSERT_NE(plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    plugin.prepare();

    std::map<juce::String, int> programs;
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        programs[instance.getProgramName(i)] = i;
    EXPECT_EQ(instance.getNumPrograms(), (int)velq::hosttest::factoryPresetTable.size());
    EXPECT_EQ(programs.size(), velq::hosttest::factoryPresetTable.size()) << "a name twice";

    juce::AudioBuffer<float> block(2, blockSize);
    for (const auto& preset : velq::hosttest::factoryPresetTable)
    {
        SCOPED_TRACE(preset.name);
        ASSERT_EQ(programs.count(preset.name), 1u);
        moveEveryParameterAway(plugin, block);
        instance.setCurrentProgram(programs[preset.name]);
        expectThePick(plugin, block, preset);
    }
}

namespace
{
/** What VELQ's own state says is selected, read from the VST3's component state as JUCE's
    hosting saves it (the component's state inside "VST3PluginState"). */
juce::String selectedPresetKey(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    const auto wrapper =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int)hostState.getSize());
    if (wrapper == nullptr || wrapper->getChildByName("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding(wrapper->getChildByName("IComponent")->getAllSubText());
    const auto state =
        juce::AudioProcessor::getXmlFromBinary(component.getData(), (int)component.getSize());
    return state != nullptr ? state->getStringAttribute("selectedPresetKey") : juce::String();
}

/** Loads a ".vstpreset" as a host does, through the VST3 client's preset interface. */
bool loadVst3Preset(juce::AudioPluginInstance& instance, const juce::File& file)
{
    struct Loader : juce::ExtensionsVisitor
    {
        juce::MemoryBlock data;
        bool loaded = false;
        void visitVST3Client(const VST3Client& client) override { loaded = client.setPreset(data); }
    } loader;
    file.loadFileAsData(loader.data);
    instance.getExtensions(loader);
    return loader.loaded;
}
} // namespace

// The factory presets as VST3 preset files (tools/vst3), in the folder where hosts look for
// them (<vendor>/<plug-in name>/ as the plug-in reports them), loaded into the VST3 as a
// host loads one from its preset list.
TEST(Vst3FactoryPresets, EveryPresetFilePicksLikeVelqsOwnMenu)
{
    HostedPlugin plugin("VST3");
    ASSERT_NE(plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    const auto folder =
        juce::File(bundleLocation("VELQ_HOST_TEST_VST3_PRESETS", VELQ_VST3_PRESETS_DIR))
            .getChildFile(plugin.description.manufacturerName)
            .getChildFile(plugin.description.name);
    const auto files = folder.findChildFiles(juce::File::findFiles, true, "*");
    EXPECT_EQ(files.size(), (int)velq::hosttest::factoryPresetTable.size())
        << "one file per factory preset in " << folder.getFullPathName();
    plugin.prepare();

    juce::AudioBuffer<float> block(2, blockSize);
    for (const auto& preset : velq::hosttest::factoryPresetTable)
    {
        SCOPED_TRACE(preset.name);
        const auto file = folder.getChildFile(juce::String(preset.name) + ".vstpreset");
        ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
        moveEveryParameterAway(plugin, block);
        ASSERT_TRUE(loadVst3Preset(instance, file)) << "refused (class ID or format)";
        expectThePick(plugin, block, preset);
        EXPECT_EQ(selectedPresetKey(instance),
                  juce::String("factory:") + preset.category + "/" + preset.name);
    }
}
