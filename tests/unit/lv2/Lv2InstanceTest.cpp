#include "lv2/Lv2Instance.h"
#include "support/AllocationCounter.h"

#include <lv2/atom/util.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// velq::lv2::Lv2Instance around a stand-in for JUCE's LV2 instance that records what it is
// given, copies its audio inputs to its outputs and writes two events per run, as JUCE
// announces parameters, into whatever room its output sequence offers.
namespace lv2_instance_test
{
using velq::lv2::Lv2Instance;

constexpr LV2_URID sequenceType = 11, intType = 12, chunkType = 13;
constexpr uint32_t numPorts = 9;

struct RunRecord
{
    uint32_t numSamples;
    float* audio[Lv2Instance::numAudioPorts];
    const void* atomInput;
    const void* atomOutput;
    uint32_t outputRoom; // the size field JUCE takes as the room it may write into
};

struct FakeJuce
{
    explicit FakeJuce(uint32_t prepared) : preparedLength(prepared) { runs.reserve(64); }

    void* ports[numPorts]{};
    uint32_t preparedLength;
    std::vector<RunRecord> runs;
    bool cleanedUp = false;

    void run(uint32_t n)
    {
        RunRecord record{
            n, {}, ports[Lv2Instance::atomInputPort], ports[Lv2Instance::atomOutputPort], 0};
        for (uint32_t p = 0; p < Lv2Instance::numAudioPorts; ++p)
            record.audio[p] = static_cast<float*>(ports[p]);
        auto* out = static_cast<LV2_Atom_Sequence*>(ports[Lv2Instance::atomOutputPort]);
        record.outputRoom = out != nullptr ? out->atom.size : 0;
        runs.push_back(record);
        if (n > preparedLength)
            return; // JUCE would reallocate here; the test reports it
        for (uint32_t ch = 0; ch < 2; ++ch)
            if (record.audio[ch] != nullptr && record.audio[ch + 2] != nullptr)
                std::memcpy(record.audio[ch + 2], record.audio[ch], n * sizeof(float));
        if (out != nullptr)
            writeEvents(*out, n, (int32_t)runs.size() - 1);
    }

    /** Events at the run's first and last frame carrying the run's number. */
    static void writeEvents(LV2_Atom_Sequence& out, uint32_t n, int32_t runNumber)
    {
        const auto room = out.atom.size;
        out.atom.type = sequenceType;
        out.atom.size = sizeof(LV2_Atom_Sequence_Body);
        out.body = {0, 0};
        for (const int64_t frame : {int64_t{0}, int64_t{n} - 1})
        {
            constexpr auto eventBytes = (uint32_t)(sizeof(LV2_Atom_Event) + 8);
            if (sizeof(LV2_Atom) + out.atom.size + eventBytes > room)
                return;
            auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&out) +
                                                            sizeof(LV2_Atom) + out.atom.size);
            event->time.frames = frame;
            event->body = {sizeof(int32_t), intType};
            std::memcpy(event + 1, &runNumber, sizeof(runNumber));
            out.atom.size += eventBytes;
        }
    }
};

FakeJuce& fakeOf(LV2_Handle handle)
{
    return *static_cast<FakeJuce*>(handle);
}

const LV2_Descriptor fakeDescriptor{"urn:fake",
                                    nullptr,
                                    [](LV2_Handle h, uint32_t port, void* data)
                                    { fakeOf(h).ports[port] = data; },
                                    nullptr,
                                    [](LV2_Handle h, uint32_t n) { fakeOf(h).run(n); },
                                    nullptr,
                                    [](LV2_Handle h) { fakeOf(h).cleanedUp = true; },
                                    nullptr};

/** The host's side: two channels of input and output, an input and an output sequence. */
struct Host
{
    explicit Host(uint32_t length, uint32_t outputCapacity = 4096)
        : in(2, std::vector<float>(length)), out(2, std::vector<float>(length, NAN)),
          outputBuffer(outputCapacity / 8 + 4, guardWord), capacity(outputCapacity)
    {
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < length; ++i)
                in[ch][i] = (float)(ch * 100000 + i);
        input.atom = {sizeof(LV2_Atom_Sequence_Body), sequenceType};
    }

    void connectTo(Lv2Instance& instance, bool withOutputSequence = true)
    {
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            instance.connect(ch, in[ch].data());
            instance.connect(2 + ch, out[ch].data());
        }
        instance.connect(Lv2Instance::atomInputPort, &input);
        instance.connect(Lv2Instance::atomOutputPort, withOutputSequence ? output() : nullptr);
    }

    LV2_Atom_Sequence* output()
    {
        return reinterpret_cast<LV2_Atom_Sequence*>(outputBuffer.data());
    }

    /** What a host does before each run: the whole buffer offered as room. */
    void offerOutputRoom() { output()->atom = {capacity, chunkType}; }

    /** (frame, run number) of every event the plug-in left in the output sequence. */
    std::vector<std::pair<int64_t, int32_t>> outputEvents()
    {
        std::vector<std::pair<int64_t, int32_t>> events;
        LV2_ATOM_SEQUENCE_FOREACH(output(), event)
        {
            int32_t number = 0;
            std::memcpy(&number, event + 1, sizeof(number));
            events.emplace_back(event->time.frames, number);
        }
        return events;
    }

    bool guardIntact() const
    {
        for (size_t i = capacity / 8; i < outputBuffer.size(); ++i)
            if (outputBuffer[i] != guardWord)
                return false;
        return true;
    }

    static constexpr uint64_t guardWord = 0x5a5a5a5a5a5a5a5aull;
    std::vector<std::vector<float>> in, out;
    LV2_Atom_Sequence input{};
    std::vector<uint64_t> outputBuffer;
    uint32_t capacity;
};

TEST(Lv2Instance, PassesABlockItWasPreparedForStraightThrough)
{
    FakeJuce juce(512);
    {
        Lv2Instance instance(fakeDescriptor, &juce, 512);
        Host host(512);
        host.connectTo(instance);
        host.offerOutputRoom();
        instance.run(512);
        ASSERT_EQ(juce.runs.size(), 1u);
        EXPECT_EQ(juce.runs[0].numSamples, 512u);
        EXPECT_EQ(juce.runs[0].audio[0], host.in[0].data());
        EXPECT_EQ(juce.runs[0].atomInput, &host.input);
        EXPECT_EQ(juce.runs[0].atomOutput, host.output());
        EXPECT_EQ(host.out[1], host.in[1]);
    }
    EXPECT_TRUE(juce.cleanedUp);
}

TEST(Lv2Instance, SplitsALongRunIntoPreparedChunksWithoutAllocating)
{
    constexpr uint32_t prepared = 512, length = prepared * 7 / 2; // three and a half chunks
    FakeJuce juce(prepared);
    Lv2Instance instance(fakeDescriptor, &juce, prepared);
    Host host(length);
    host.connectTo(instance);
    host.offerOutputRoom();
    {
        velq::test::ScopedAllocationCounter counter;
        instance.run(length);
        EXPECT_EQ(counter.counts().total(), 0);
    }

    ASSERT_EQ(juce.runs.size(), 4u);
    for (uint32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const auto& run = juce.runs[k];
        EXPECT_EQ(run.numSamples, k < 3 ? prepared : prepared / 2);
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(run.audio[ch], host.in[ch].data() + k * prepared);
            EXPECT_EQ(run.audio[2 + ch], host.out[ch].data() + k * prepared);
        }
        // The host's events once, at the start; JUCE applies them at the start of a run.
        EXPECT_EQ(run.atomInput, k == 0 ? (const void*)&host.input : nullptr);
        EXPECT_EQ(run.atomOutput == host.output(), k == 0);
    }
    EXPECT_EQ(host.out, host.in) << "every sample of the long block went through";

    // Each chunk's events, at their place in the host's block.
    const std::vector<std::pair<int64_t, int32_t>> expected{
        {0, 0}, {511, 0}, {512, 1}, {1023, 1}, {1024, 2}, {1535, 2}, {1536, 3}, {1791, 3}};
    EXPECT_EQ(host.outputEvents(), expected);

    // Later runs of the host's own length use the host's ports again.
    host.offerOutputRoom();
    instance.run(prepared);
    EXPECT_EQ(juce.runs.back().audio[3], host.out[1].data());
    EXPECT_EQ(juce.runs.back().atomInput, &host.input);
    EXPECT_EQ(juce.runs.back().atomOutput, host.output());
}

TEST(Lv2Instance, EventsBeyondTheHostsRoomAreDroppedAndNothingIsOverwritten)
{
    constexpr uint32_t prepared = 64;
    // Room for the header and three events of 24 bytes.
    constexpr uint32_t capacity = (uint32_t)sizeof(LV2_Atom_Sequence) + 3 * 24;
    FakeJuce juce(prepared);
    Lv2Instance instance(fakeDescriptor, &juce, prepared);
    Host host(prepared * 3, capacity);
    host.connectTo(instance);
    host.offerOutputRoom();
    instance.run(prepared * 3);
    const std::vector<std::pair<int64_t, int32_t>> expected{{0, 0}, {63, 0}, {64, 1}};
    EXPECT_EQ(host.outputEvents(), expected);
    EXPECT_TRUE(host.guardIntact());
}

TEST(Lv2Instance, AnUnconnectedOutputSequenceIsReplacedWithRoomOnEveryRun)
{
    constexpr uint32_t prepared = 128;
    FakeJuce juce(prepared);
    Lv2Instance instance(fakeDescriptor, &juce, prepared);
    Host host(prepared * 2);
    host.connectTo(instance, false);
    for (const auto length : {prepared, prepared, prepared * 2, prepared})
        instance.run(length);
    ASSERT_EQ(juce.runs.size(), 5u);
    for (const auto& run : juce.runs)
    {
        ASSERT_NE(run.atomOutput, nullptr);
        EXPECT_EQ(run.outputRoom, Lv2Instance::spareCapacityBytes);
    }
    EXPECT_EQ(host.out, host.in);
}

TEST(Lv2Instance, TheLongestPossibleRunEndsAfterItsLastChunk)
{
    // Chunk offsets past 2^32 must not wrap around to the start again.
    constexpr uint32_t prepared = 0x80000000u;
    FakeJuce juce(prepared);
    Lv2Instance instance(fakeDescriptor, &juce, prepared);
    instance.run(std::numeric_limits<uint32_t>::max());
    ASSERT_EQ(juce.runs.size(), 2u);
    EXPECT_EQ(juce.runs[0].numSamples, prepared);
    EXPECT_EQ(juce.runs[1].numSamples, prepared - 1);
}
} // namespace lv2_instance_test
