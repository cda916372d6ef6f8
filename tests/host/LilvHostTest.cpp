// The built LV2 bundle through the system's lilv, as LV2 hosts load it: found by URI,
// instantiated with every port connected (the host's lv2:enabled port included), run, its
// parameters set with patch:Set messages and read back from the plug-in's own
// announcements, its factory presets restored, and its description read.
#include "FactoryPresetTable.h"
#include "support/AudioCallbackScope.h"
#include "support/UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using velq::hosttest::factoryPresetTable;
using velq::hosttest::parameterTable;

constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 512;
const std::string pluginUri = VELQ_LV2_URI;
// A parameter's URI is the plug-in's URI, a colon and the id. Messages to the plug-in add this
// prefix, and announcements have it cut off again.
const std::string parameterPrefix = pluginUri + ":";
constexpr const char* lv2CoreBundle = "/usr/lib/lv2/core.lv2/";

using velq::test::UridMap;

/** The folder searched for the plug-in: this build's LV2 folder, or the one that
    VELQ_LILV_TEST_LV2_DIR names (the package test's unpacked lib/lv2). */
std::string lv2Folder()
{
    // A variable that is set but empty counts as unset.
    const char* folder = std::getenv("VELQ_LILV_TEST_LV2_DIR");
    return folder != nullptr && *folder != 0 ? folder : VELQ_LV2_DIR;
}

/** The plug-in's bundle folder as lilv found it. */
std::string bundleFolder(const LilvPlugin* plugin)
{
    // The parsed path belongs to the caller and is freed here after copying. If parsing fails the
    // result is empty, which the folder check in SetUp then reports.
    char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)), nullptr);
    std::string folder = path != nullptr ? path : "";
    lilv_free(path);
    return folder;
}

/** One lilv world with the bundle loaded, shared by the tests. */
struct World
{
    World()
    {
        // Has to be set before the world loads its bundles, as lilv takes its search path from it.
        setenv("LV2_PATH", lv2Folder().c_str(), 1);
        world = lilv_world_new();
        // Hosts have the LV2 core bundle (lv2core.lv2) installed beside the plug-ins; the plug-in
        // classes come from it.
        LilvNode* core = lilv_new_file_uri(world, nullptr, lv2CoreBundle);
        lilv_world_load_bundle(world, core);
        lilv_node_free(core);
        lilv_world_load_all(world);
        LilvNode* uri = lilv_new_uri(world, pluginUri.c_str());
        // Borrowed from the world, so it is neither freed here nor valid after the world goes. It
        // is null when no bundle has the URI.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
    }
    ~World() { lilv_world_free(world); }

    // The caller owns the returned node; wrapping it in Node frees it.
    LilvNode* node(const char* uri) { return lilv_new_uri(world, uri); }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

// Made on first use and kept until the process ends, so the bundles are read once and the world
// outlives the instances that tests make.
World& sharedWorld()
{
    static World world;
    return world;
}

/** Frees a lilv node when it goes. */
struct Node
{
    explicit Node(LilvNode* n) : node(n) {}
    ~Node() { lilv_node_free(node); }
    // A copy would free the same node twice.
    Node(const Node&) = delete;
    LilvNode* node;
};

/** How a host offers block lengths when it instantiates a plug-in. */
struct HostBlockLengths
{
    const char* host;
    const char* lengthType;        // LV2_ATOM__Int or LV2_ATOM__Long; nullptr: no options
    uint32_t lengthBytes;          // 4, or 8 as Audacity stores its lengths (in a size_t)
    int64_t maximum;               // maxBlockLength, and nominalBlockLength as Audacity does
    bool offersBoundedBlockLength; // lv2file does not
};

// Named by the host in test listings (the bytes gtest prints otherwise hold pointers, which
// made the discovered test names differ from build to build).
void PrintTo(const HostBlockLengths& lengths, std::ostream* out)
{
    *out << lengths.host;
}

/** jalv, Ardour and Carla: 4-byte atom:Int lengths and the bounded block length. */
const HostBlockLengths standardHost{"jalv", LV2_ATOM__Int, 4, blockSize, true};

/** An instance of the plug-in with every port connected. */
class Instance
{
public:
    // Collects the features, instantiates the plug-in and connects its ports. Options, features
    // and their pointers are members because they refer to each other by address. If the plug-in
    // is missing or refuses, instance stays null and isValid gives false.
    explicit Instance(const HostBlockLengths& host = standardHost, uint32_t longestRun = blockSize)
        : world(sharedWorld()), runCapacity(longestRun)
    {
        map = {&uris, UridMap::map};
        unmap = {&uris, UridMap::unmap};
        const LV2_URID floatType = UridMap::map(&uris, LV2_ATOM__Float);
        // Both arrays hold maximum, minimum and nominal in the order of the keys below, and
        // lengthBytes picks the one the options point to. Type and width are chosen separately, so
        // Audacity's 8-byte value can be labelled atom:Int.
        longLengths = {host.maximum, 1, host.maximum};
        shortLengths = {(int32_t)host.maximum, 1, (int32_t)host.maximum};
        if (host.lengthType != nullptr)
        {
            const LV2_URID lengthType = UridMap::map(&uris, host.lengthType);
            const char* keys[] = {LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__minBlockLength,
                                  LV2_BUF_SIZE__nominalBlockLength};
            for (size_t i = 0; i < 3; ++i)
                options.push_back({LV2_OPTIONS_INSTANCE, 0, UridMap::map(&uris, keys[i]),
                                   host.lengthBytes, lengthType,
                                   host.lengthBytes == sizeof(int32_t)
                                       ? (const void*)&shortLengths[i]
                                       : (const void*)&longLengths[i]});
            options.push_back(
                {LV2_OPTIONS_INSTANCE, 0,
                 UridMap::map(&uris, "http://lv2plug.in/ns/ext/parameters#sampleRate"),
                 sizeof(float), floatType, &rateValue});
            // An entry with key 0 and a null value ends the list.
            options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        }
        features = {{LV2_URID__map, &map}, {LV2_URID__unmap, &unmap}};
        // Added only when the options are complete: a later push_back could move the array and
        // leave this pointer dangling. A host without options leaves the feature out entirely.
        if (!options.empty())
            features.push_back({LV2_OPTIONS__options, options.data()});
        if (host.offersBoundedBlockLength)
            features.push_back({LV2_BUF_SIZE__boundedBlockLength, nullptr});
        // Addresses are taken after the last feature was added, for the same reason; a null
        // pointer then ends the list.
        for (auto& feature : features)
            featurePointers.push_back(&feature);
        featurePointers.push_back(nullptr);

        if (world.plugin == nullptr)
            return;
        instance = lilv_plugin_instantiate(world.plugin, sampleRate, featurePointers.data());
        if (instance != nullptr)
            connectPorts();
        // The forge looks up its atom types through map, which therefore has to be filled in
        // first.
        lv2_atom_forge_init(&forge, &map);
    }

    // Deactivates before freeing, as LV2 asks. The port buffers are members, so they still exist
    // while this runs.
    ~Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }

    // Exactly two audio ports each way, because run copies channels 0 and 1 without checking.
    bool isValid() const
    {
        return instance != nullptr && audioIn.size() == 2 && audioOut.size() == 2;
    }

    /** Sends patch:Set messages with the next run. */
    void set(const std::string& id, float value) { pending.emplace_back(id, value); }

    /** Runs the input through in blocks of the given length; returns the output. */
    std::vector<std::vector<float>> run(const std::vector<std::vector<float>>& input,
                                        uint32_t runLength = blockSize)
    {
        // The connected buffers hold runCapacity samples, so a longer request is cut to that.
        runLength = std::min(runLength, runCapacity);
        // Needs two input channels of equal length, as the first one's size is used for both.
        std::vector<std::vector<float>> output(2, std::vector<float>(input[0].size()));
        for (size_t start = 0; start < input[0].size(); start += runLength)
        {
            // The last run takes what is left: 1200 samples at a run length of 512 give 512, 512
            // and 176.
            const auto n = (uint32_t)std::min<size_t>(runLength, input[0].size() - start);
            for (int ch = 0; ch < 2; ++ch)
                std::memcpy(audioIn[(size_t)ch].data(), input[(size_t)ch].data() + start,
                            n * sizeof(float));
            runBlock(n);
            for (int ch = 0; ch < 2; ++ch)
                std::memcpy(output[(size_t)ch].data() + start, audioOut[(size_t)ch].data(),
                            n * sizeof(float));
        }
        return output;
    }

    std::vector<std::vector<float>> runSilence(size_t numSamples)
    {
        return run(std::vector<std::vector<float>>(2, std::vector<float>(numSamples, 0.0f)));
    }

    /** The last value the plug-in announced for each parameter id (patch:Set on its output). */
    std::map<std::string, float> announced;

    // Connected straight to the host's lv2:enabled port: a test changes it between runs and the
    // next run sees it.
    float enabled = 1.0f;
    // Written by the plug-in during a run, so it means something only afterwards; -1 shows that
    // nothing was written yet.
    float latency = -1.0f;
    LilvInstance* instance = nullptr;
    LV2_URID_Map map{};

private:
    void connectPorts()
    {
        Node audioClass(world.node(LILV_URI_AUDIO_PORT)),
            controlClass(world.node(LILV_URI_CONTROL_PORT)),
            atomClass(world.node(LV2_ATOM__AtomPort)), inputClass(world.node(LILV_URI_INPUT_PORT)),
            outputClass(world.node(LILV_URI_OUTPUT_PORT)),
            enabledDesignation(world.node(LV2_CORE_PREFIX "enabled")),
            latencyDesignation(world.node(LV2_CORE__latency));
        // Found by designation, so the test depends on neither the order nor the symbols of the
        // ports.
        const LilvPort* enabledPort = lilv_plugin_get_port_by_designation(
            world.plugin, inputClass.node, enabledDesignation.node);
        const LilvPort* latencyPort = lilv_plugin_get_port_by_designation(
            world.plugin, outputClass.node, latencyDesignation.node);
        const auto numPorts = lilv_plugin_get_num_ports(world.plugin);
        // Sized for all ports at once, because the addresses handed out below must not move. Slots
        // of ports that are not plain controls stay unused.
        controls.assign(numPorts, 0.0f);
        audioIn.reserve(2);
        audioOut.reserve(2);
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(world.plugin, index);
            const bool isInput = lilv_port_is_a(world.plugin, port, inputClass.node);
            if (lilv_port_is_a(world.plugin, port, audioClass.node))
            {
                auto& buffers = isInput ? audioIn : audioOut;
                // As long as the longest run, not the block length offered to the plug-in, and not
                // resized later, so the connected address stays valid.
                buffers.emplace_back(runCapacity, 0.0f);
                lilv_instance_connect_port(instance, index, buffers.back().data());
            }
            else if (lilv_port_is_a(world.plugin, port, atomClass.node))
            {
                (isInput ? atomIn : atomOut) = index;
                lilv_instance_connect_port(instance, index,
                                           isInput ? atomInBuffer.data() : atomOutBuffer.data());
            }
            else if (lilv_port_is_a(world.plugin, port, controlClass.node))
            {
                // A designated port that was not found is null and matches no port here; each
                // remaining control port gets its own slot, starting at 0.
                float* target = port == enabledPort   ? &enabled
                                : port == latencyPort ? &latency
                                                      : &controls[index];
                lilv_instance_connect_port(instance, index, target);
            }
        }
        // Comes last, when the ports have their buffers.
        lilv_instance_activate(instance);
    }

    // Writes the input afresh for each block: one sequence with a patch:Set object for each
    // pending value, all at frame 0. With nothing pending it is still a valid, empty sequence,
    // which replaces the previous block's messages.
    void writeInputSequence()
    {
        lv2_atom_forge_set_buffer(&forge, (uint8_t*)atomInBuffer.data(), atomInBuffer.size() * 8);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        const auto patchSet = UridMap::map(&uris, LV2_PATCH__Set);
        const auto property = UridMap::map(&uris, LV2_PATCH__property);
        const auto value = UridMap::map(&uris, LV2_PATCH__value);
        for (const auto& [id, v] : pending)
        {
            lv2_atom_forge_frame_time(&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object(&forge, &object, 0, patchSet);
            lv2_atom_forge_key(&forge, property);
            lv2_atom_forge_urid(&forge, UridMap::map(&uris, (parameterPrefix + id).c_str()));
            lv2_atom_forge_key(&forge, value);
            lv2_atom_forge_float(&forge, v);
            lv2_atom_forge_pop(&forge, &object);
        }
        // Frames close in the reverse order of opening: each object inside the loop, the sequence
        // last.
        lv2_atom_forge_pop(&forge, &sequence);
        // Otherwise each value would be sent again with every later block.
        pending.clear();
    }

    // Keeps float values whose property is one of the plug-in's parameters and skips the rest.
    // Later events overwrite earlier ones, and entries stay from block to block until a test
    // clears the map.
    void readOutputSequence()
    {
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(atomOutBuffer.data());
        const auto patchSet = UridMap::map(&uris, LV2_PATCH__Set);
        const auto property = UridMap::map(&uris, LV2_PATCH__property);
        const auto value = UridMap::map(&uris, LV2_PATCH__value);
        const auto floatType = UridMap::map(&uris, LV2_ATOM__Float);
        LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (object->body.otype != patchSet)
                continue;
            const LV2_Atom* key = nullptr;
            const LV2_Atom* number = nullptr;
            // Fills in only the keys it finds, which is why both pointers start as null; the 0
            // ends the list of keys.
            lv2_atom_object_get(object, property, &key, value, &number, 0);
            if (key == nullptr || number == nullptr || number->type != floatType)
                continue;
            const std::string uri =
                UridMap::unmap(&uris, reinterpret_cast<const LV2_Atom_URID*>(key)->body);
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix. What follows it is the bare id, such as aDrive.
            if (uri.rfind(parameterPrefix, 0) == 0)
                announced[uri.substr(parameterPrefix.size())] =
                    reinterpret_cast<const LV2_Atom_Float*>(number)->body;
        }
    }

    // One host cycle: messages in, an empty output buffer offered, the plug-in run, announcements
    // out. The audio buffers must already hold the n input samples.
    void runBlock(uint32_t n)
    {
        writeInputSequence();
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(atomOutBuffer.data());
        // An LV2 host states the room in an atom output as a Chunk whose size leaves out its own
        // 8-byte header: 65536 - 8 = 65528. The plug-in replaces this with its sequence, so it is
        // set again before each run.
        out->atom.type = UridMap::map(&uris, LV2_ATOM__Chunk);
        out->atom.size = (uint32_t)(atomOutBuffer.size() * 8 - sizeof(LV2_Atom));
        {
            // Covers the run alone, so the host's own URI mapping and message building stay
            // outside the scope.
            const velq::test::AudioCallbackScope audioCallback;
            lilv_instance_run(instance, n);
        }
        readOutputSequence();
    }

    World& world;
    uint32_t runCapacity;
    // Host and plug-in map through this one table, so a URI has the same number on both sides.
    UridMap uris;
    LV2_URID_Unmap unmap{};
    std::array<int64_t, 3> longLengths{}; // maximum, minimum, nominal
    std::array<int32_t, 3> shortLengths{};
    // A member because the sample rate option holds its address.
    const float rateValue = (float)sampleRate;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featurePointers;
    std::vector<float> controls;
    std::vector<std::vector<float>> audioIn, audioOut;
    // 64-bit words give the 8-byte alignment that atoms need. The size in bytes is therefore
    // size() * 8, here 65536.
    std::vector<uint64_t> atomInBuffer = std::vector<uint64_t>(65536 / 8);
    std::vector<uint64_t> atomOutBuffer = std::vector<uint64_t>(65536 / 8);
    uint32_t atomIn = 0, atomOut = 0;
    LV2_Atom_Forge forge{};
    std::vector<std::pair<std::string, float>> pending;
};

// A linear congruential generator, so a seed gives the same signal on every run. The upper 24 bits
// are scaled to values from -0.25 to just under 0.25. The seed runs on from the first channel to
// the second, so the two differ and a swap of channels would show.
std::vector<std::vector<float>> noise(size_t numSamples, unsigned seed)
{
    std::vector<std::vector<float>> signal(2, std::vector<float>(numSamples));
    for (auto& channel : signal)
        for (auto& sample : channel)
        {
            seed = seed * 1664525u + 1013904223u;
            sample = 0.5f * (float)(seed >> 8) / (float)(1u << 24) - 0.25f;
        }
    return signal;
}

/** From the end of the 20 ms crossfade on, the output is the input delayed by the latency
    the plug-in reports on its latency port. */
void expectDelayedInput(Instance& velq, const char* what)
{
    const auto input = noise(48000, 7);
    const auto output = velq.run(input);
    // Read after the run, since the plug-in writes the port while it runs.
    const auto latency = (size_t)velq.latency;
    ASSERT_GT(latency, 0u) << what << ": oversampling (2x by default) has latency";
    // Starts at sample 2048, about 43 ms in, well past the crossfade's 960 samples; the latency
    // must not exceed 2048 or the index would fall below zero. The comparison is exact, as a
    // bypass may delay samples but not change them.
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = blockSize * 4; i < input[0].size(); ++i)
            ASSERT_EQ(output[(size_t)ch][i], input[(size_t)ch][i - latency])
                << what << ", channel " << ch << ", sample " << i;
}

class LilvHost : public ::testing::Test
{
protected:
    // The fixture's instance is built before this runs and copes with a missing plug-in, so a
    // broken bundle shows here as a readable failure.
    void SetUp() override
    {
        ASSERT_NE(sharedWorld().plugin, nullptr) << "no " << pluginUri << " in " << lv2Folder();
        // Guards against testing a copy with the same URI from another folder.
        ASSERT_EQ(bundleFolder(sharedWorld().plugin).rfind(lv2Folder(), 0), 0u)
            << "the plug-in found is not the one in " << lv2Folder();
        ASSERT_TRUE(velq.isValid()) << "lilv could not instantiate it with stereo ports";
    }
    Instance velq;
};
} // namespace

TEST_F(LilvHost, RunsAudio)
{
    std::vector<std::vector<float>> sine(2, std::vector<float>(blockSize * 100));
    for (auto& channel : sine)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.25f * (float)std::sin(2.0 * M_PI * 440.0 * (double)i / sampleRate);
    const auto output = velq.run(sine);
    // Only the second half is measured, once start-up has settled: 50 blocks of 512 samples in two
    // channels. A sine of amplitude 0.25 has an RMS of about 0.177, so the limits 0.1 and 0.3
    // allow roughly 5 dB either way.
    double energy = 0.0;
    for (const auto& channel : output)
        for (size_t i = blockSize * 50; i < channel.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(channel[i]));
            energy += (double)channel[i] * channel[i];
        }
    const auto rms = std::sqrt(energy / (50.0 * blockSize * 2));
    EXPECT_GT(rms, 0.1);
    EXPECT_LT(rms, 0.3);
}

// Run again by host.realtime_at_rest.lilv, where the plug-in may take nothing but JUCE's
// callback lock on the audio thread. Nothing changes but the block length (shorter than the
// largest, then the largest again, as hosts split their cycles) and the host's own bypass,
// which must not cost a parameter notification either.
TEST_F(LilvHost, NothingChangingTheAudioThreadMeetsOnlyTheCallbackLock)
{
    const auto input = noise(blockSize, 5);
    for (const float enabled : {1.0f, 0.0f, 1.0f})
    {
        // Written straight to the port, with no call to set, so the plug-in receives empty message
        // sequences throughout.
        velq.enabled = enabled;
        // Eight lengths, each eight times, for three states of the port: 192 runs. No length
        // exceeds blockSize, so each call to run is a single plug-in run of exactly that length.
        for (const uint32_t length : {512u, 64u, 512u, 1u, 511u, 512u, 300u, 512u})
            for (int repeat = 0; repeat < 8; ++repeat)
            {
                const std::vector<std::vector<float>> block{
                    {input[0].begin(), input[0].begin() + length},
                    {input[1].begin(), input[1].begin() + length}};
                for (const auto& channel : velq.run(block))
                    for (const auto sample : channel)
                        ASSERT_TRUE(std::isfinite(sample));
            }
    }
}

TEST_F(LilvHost, VelqBypassWorksWhileTheHostEnablesThePlugin)
{
    velq.enabled = 1.0f; // as jalv and Ardour keep it
    velq.runSilence(blockSize);
    // The first block carries the announcements that follow instantiation. With those dropped, an
    // entry for bypass can only come from the plug-in announcing it later.
    velq.announced.clear();
    velq.set("bypass", 1.0f);
    expectDelayedInput(velq, "bypass 1, enabled 1");
    EXPECT_EQ(velq.announced.count("bypass"), 0u)
        << "the plug-in changed bypass behind the host's back (to " << velq.announced["bypass"]
        << ")";
}

TEST_F(LilvHost, HostBypassWorksWhileVelqBypassIsOff)
{
    // The reverse of the test above: the parameter stays off and only the host's port asks for
    // bypass, with the same delayed input expected.
    velq.set("bypass", 0.0f);
    velq.enabled = 0.0f;
    expectDelayedInput(velq, "bypass 0, enabled 0");
}

TEST_F(LilvHost, AnnouncesEveryParameterAfterInstantiation)
{
    // One block has to be enough. The map was empty before it, so each entry found below was
    // announced in this block.
    velq.runSilence(blockSize);
    for (const auto& parameter : parameterTable)
    {
        ASSERT_EQ(velq.announced.count(parameter.id), 1u) << parameter.id;
        EXPECT_NEAR(velq.announced[parameter.id], parameter.defaultValue, 1.0e-6f) << parameter.id;
    }
}

TEST_F(LilvHost, FactoryPresetsRestoreTheFactoryTableAndLeaveWorkflowAlone)
{
    auto& world = sharedWorld();
    Node presetClass(world.node(LV2_PRESETS__Preset)), label(world.node(LILV_NS_RDFS "label"));
    // The map below keeps pointers into this collection, so it is freed only at the end of the
    // test.
    LilvNodes* presets = lilv_plugin_get_related(world.plugin, presetClass.node);
    std::map<std::string, const LilvNode*> byLabel;
    LILV_FOREACH(nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // A preset's own data is loaded on request; before that, its label and values are not in
        // the world.
        lilv_world_load_resource(world.world, preset);
        LilvNode* name = lilv_world_get(world.world, preset, label.node, nullptr);
        ASSERT_NE(name, nullptr) << lilv_node_as_uri(preset);
        // Checked before storing, as a second preset with the same label would silently replace
        // the first in the map.
        EXPECT_EQ(byLabel.count(lilv_node_as_string(name)), 0u)
            << "listed twice: " << lilv_node_as_string(name);
        byLabel[lilv_node_as_string(name)] = preset;
        lilv_node_free(name);
    }
    EXPECT_EQ(byLabel.size(), factoryPresetTable.size())
        << "each factory preset once, nothing else";

    for (const auto& facts : factoryPresetTable)
    {
        SCOPED_TRACE(facts.name);
        ASSERT_EQ(byLabel.count(facts.name), 1u);
        // Starting away from the defaults makes a default that is not restored visible. With Cream
        // Glue, aDrive goes from 12 to the preset's 6.8, aHighFreq from 1 back to its default 4,
        // and osRealtime, a workflow parameter, has to stay at 0.
        for (const auto& parameter : parameterTable)
            velq.set(parameter.id, parameter.awayValue);
        // set only queues the values; this block delivers them before the preset is restored.
        velq.runSilence(blockSize);

        LilvState* state = lilv_state_new_from_world(world.world, &velq.map, byLabel[facts.name]);
        ASSERT_NE(state, nullptr);
        // No callback for port values is passed, so the values have to arrive through the
        // plug-in's own state interface.
        lilv_state_restore(state, velq.instance, nullptr, nullptr, 0, nullptr);
        lilv_state_free(state);
        // Drops the away values just announced, so each entry checked below was announced after
        // the restore.
        velq.announced.clear();
        velq.runSilence(blockSize);

        for (const auto& parameter : parameterTable)
        {
            ASSERT_EQ(velq.announced.count(parameter.id), 1u) << parameter.id << " not announced";
            EXPECT_NEAR(velq.announced[parameter.id],
                        velq::hosttest::expectedAfterPick(facts, parameter),
                        velq::hosttest::toleranceFor(parameter))
                << parameter.id;
        }
    }
    lilv_nodes_free(presets);
}

namespace
{
/** Hosts that offer block lengths otherwise than jalv: Audacity's 8-byte atom:Int at
    1 048 576 samples, the same as atom:Long, lv2file's without the bounded block length, and
    a host that offers no options at all. */
const std::vector<HostBlockLengths> otherHosts{{"Audacity", LV2_ATOM__Int, 8, 1048576, true},
                                               {"atomLong", LV2_ATOM__Long, 8, 1048576, true},
                                               {"lv2file", LV2_ATOM__Int, 4, blockSize, false},
                                               {"noOptions", nullptr, 0, 0, false}};

class LilvHostBlockLengths : public ::testing::TestWithParam<HostBlockLengths>
{
};

/** Bytes the process has taken from malloc (0 where a sanitizer's allocator keeps no count). */
int64_t allocatedBytes()
{
    // Adds the bytes in use in malloc's arenas and those in separately mapped blocks, where large
    // buffers usually go.
    const auto info = mallinfo2();
    return (int64_t)(info.uordblks + info.hblkhd);
}
} // namespace

TEST_P(LilvHostBlockLengths, InstantiatesAndRunsBlocksFarLongerThanTheCapLikeNormalBlocks)
{
    constexpr uint32_t longRun = 100000; // over twelve times the longest block VELQ prepares for
    // Takes the same input in 512-sample blocks, as the yardstick for the instance with the other
    // host's options and long runs.
    Instance reference;
    Instance velq(GetParam(), longRun);
    ASSERT_TRUE(reference.isValid());
    ASSERT_TRUE(velq.isValid()) << "no instance with the block lengths " << GetParam().host
                                << " offers";
    for (auto* instance : {&reference, &velq})
        instance->set("aDrive", 12.0f); // an event for the first chunk

    // Three long runs, and a shorter last one; one long run in the -O0 sanitizer build, where
    // the signal path is about a hundred times slower.
    const auto input = noise(longRun * (VELQ_SANITIZED_BUILD ? 1 : 3) + 777, 11);
    const auto expected = reference.run(input);
    // Runs of 100000 samples and a last one of 777, so the end of a run falls at different places
    // than in the reference.
    const auto output = velq.run(input, longRun);
    // The tolerance leaves room for rounding only: with noise as input, a chunk that is lost,
    // repeated or shifted gives far larger differences.
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_NEAR(output[(size_t)ch][i], expected[(size_t)ch][i], 1.0e-6f)
                << "channel " << ch << ", sample " << i;
    // The latency must not depend on the block lengths the host offered.
    EXPECT_EQ(velq.latency, reference.latency);
    for (const auto& parameter : parameterTable)
        EXPECT_EQ(velq.announced.count(parameter.id), 1u) << parameter.id << " not announced";
    EXPECT_FLOAT_EQ(velq.announced["aDrive"], 12.0f);
}

// gtest builds the test names from host, so each has to be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Hosts, LilvHostBlockLengths, ::testing::ValuesIn(otherHosts),
                         [](const auto& testCase) { return std::string(testCase.param.host); });

TEST(LilvHostMemory, AnInstanceAtAudacitysMaximumTakesNoMoreThanOneAtTheCap)
{
    Instance first; // what the first instance sets up once (JUCE's message thread and more)
    ASSERT_TRUE(first.isValid());
    const auto measure = [](const HostBlockLengths& host)
    {
        const auto before = allocatedBytes();
        // The harness's own buffers are the same size for both hosts, as the longest run is left
        // at its default. The difference is computed while the instance is still alive; it is
        // freed only when the lambda returns.
        auto instance = std::make_unique<Instance>(host);
        EXPECT_TRUE(instance->isValid()) << host.host;
        return allocatedBytes() - before;
    };
    const auto atCap = measure({"the cap", LV2_ATOM__Int, 4, 8192, true});
    // Relies on Audacity being the first entry of otherHosts.
    const auto audacity = measure(otherHosts[0]);
    // Without a working count the comparison below would mean nothing, so the test is skipped
    // rather than passed.
    if (atCap <= 0)
        GTEST_SKIP() << "no malloc statistics in this build";
    std::cout << "bytes allocated by one instance: " << atCap << " at a maximum of 8192, "
              << audacity << " at Audacity's 1048576" << std::endl;
    RecordProperty("bytesAtCap", std::to_string(atCap));
    RecordProperty("bytesAtAudacitysMaximum", std::to_string(audacity));
    // Allows a quarter more than at the cap, where buffers sized for 1048576 samples would be 128
    // times as long as for 8192.
    EXPECT_LT((double)audacity, 1.25 * (double)atCap)
        << "prepared for more than the cap (about 200 MB uncapped)";
}

TEST(LilvDescription, ChoiceScalePointsCarryTheirItemIndex)
{
    auto& world = sharedWorld();
    ASSERT_NE(world.plugin, nullptr);
    lilv_world_load_resource(world.world, lilv_plugin_get_uri(world.plugin)); // dsp.ttl
    Node scalePoint(world.node(LV2_CORE__scalePoint)), value(world.node(LILV_NS_RDF "value")),
        label(world.node(LILV_NS_RDFS "label"));
    // The position in each list is the value its scale point must carry: "4x" is third, so it must
    // have the value 2.
    const std::map<std::string, std::vector<std::string>> choices{
        {"eqMode", {"L/R", "M/S"}},
        {"osRealtime", {"Off", "2x", "4x", "8x"}},
        {"osRender", {"Off", "2x", "4x", "8x"}},
        {"aLowFreq", {"74", "84", "98", "116", "131", "166", "230", "361"}},
        {"bHighFreq", {"1.6k", "1.8k", "2.1k", "2.5k", "3.4k", "4.8k", "7.1k", "18k"}},
        {"bSatType", {"Cream", "Grit"}}};
    for (const auto& [id, items] : choices)
    {
        Node parameter(world.node((parameterPrefix + id).c_str()));
        LilvNodes* points =
            lilv_world_find_nodes(world.world, parameter.node, scalePoint.node, nullptr);
        ASSERT_NE(points, nullptr) << id;
        // Keyed by label because the points come in no particular order. Two points with the same
        // label would merge into one entry and fail the size check.
        std::map<std::string, float> valueOfLabel;
        LILV_FOREACH(nodes, i, points)
        {
            const LilvNode* point = lilv_nodes_get(points, i);
            // Text and number belong to the test and are freed in each round, while point is
            // borrowed from the collection.
            LilvNode* text = lilv_world_get(world.world, point, label.node, nullptr);
            LilvNode* number = lilv_world_get(world.world, point, value.node, nullptr);
            ASSERT_TRUE(text != nullptr && number != nullptr) << id;
            valueOfLabel[lilv_node_as_string(text)] = lilv_node_as_float(number);
            lilv_node_free(text);
            lilv_node_free(number);
        }
        lilv_nodes_free(points);
        ASSERT_EQ(valueOfLabel.size(), items.size()) << id;
        for (size_t index = 0; index < items.size(); ++index)
            EXPECT_EQ(valueOfLabel[items[index]], (float)index) << id << " " << items[index];
    }
}

TEST(LilvDescription, DeclaresAnEqualiserAndNoEmptyMailbox)
{
    auto& world = sharedWorld();
    ASSERT_NE(world.plugin, nullptr);
    const LilvPluginClass* pluginClass = lilv_plugin_get_class(world.plugin);
    ASSERT_NE(pluginClass, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(pluginClass)), LV2_CORE__EQPlugin);

    // Having no mailbox is fine; one that is declared must be a mailto: URI. The node is freed in
    // both cases, as lilv_node_free accepts null.
    LilvNode* email = lilv_plugin_get_author_email(world.plugin);
    if (email != nullptr)
        EXPECT_EQ(std::string(lilv_node_as_uri(email)).rfind("mailto:", 0), 0u)
            << "the maintainer's mailbox is " << lilv_node_as_uri(email);
    lilv_node_free(email);
}
