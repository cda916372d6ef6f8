/*
 * Keeps each JUCE run within the prepared length, whatever block size the host asks for. connect
 * records the host's pointers and forwards them; run passes short blocks straight on and hands
 * longer ones to runInChunks, which moves JUCE's ports and finally puts them back. Between calls
 * JUCE's ports therefore match the recorded pointers, with the spare sequence standing in for a
 * null host output.
 */
#include "Lv2Instance.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>

namespace velq::lv2
{
// The descriptor is held by reference and must outlive this object. A length of 0 is raised to 1,
// since runInChunks advances by preparedLength and would otherwise never end.
Lv2Instance::Lv2Instance(const LV2_Descriptor& juceDescriptor, LV2_Handle instance,
                         uint32_t length) noexcept
    : juce(juceDescriptor), juceInstance(instance), preparedLength(std::max(length, 1u))
{
    // Puts JUCE's atom output on the spare sequence before the host has connected anything.
    connectHostPorts();
}

Lv2Instance::~Lv2Instance()
{
    juce.cleanup(juceInstance);
}

void Lv2Instance::connect(uint32_t port, void* data) noexcept
{
    // The pointer is recorded as well as forwarded because runInChunks has to offset it later.
    if (port < numAudioPorts)
        audio[port] = static_cast<float*>(data);
    else if (port == atomInputPort)
        hostInput = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == atomOutputPort)
    {
        hostOutput = static_cast<LV2_Atom_Sequence*>(data);
        if (hostOutput == nullptr)
            data = emptiedSpare(); // JUCE writes its events whether or not the host reads them
    }
    juce.connect_port(juceInstance, port, data);
}

void Lv2Instance::run(uint32_t numSamples) noexcept
{
    if (numSamples > preparedLength)
    {
        runInChunks(numSamples);
        return;
    }
    if (hostOutput == nullptr)
        emptiedSpare(); // JUCE takes the sequence's size as the room it may write into
    juce.run(juceInstance, numSamples);
}

void Lv2Instance::runInChunks(uint32_t numSamples) noexcept
{
    // Read before the first run: until then the size field holds the room the host offers,
    // afterwards the bytes JUCE wrote.
    const auto hostCapacity = hostOutput != nullptr ? hostOutput->atom.size : 0u;
    // With 512 prepared and 1200 requested, the chunks start at 0, 512 and 1024 and the last has
    // 176 samples. The 64-bit offset cannot wrap when numSamples is near the 32-bit limit.
    for (uint64_t offset = 0; offset < numSamples; offset += preparedLength)
    {
        const auto chunkStart = (uint32_t)offset;
        pointAudioPortsAt(chunkStart);
        if (chunkStart > 0)
        {
            // Leaving the input connected would apply the same host events again in every chunk.
            juce.connect_port(juceInstance, atomInputPort, nullptr);
            juce.connect_port(juceInstance, atomOutputPort, emptiedSpare());
        }
        else if (hostOutput == nullptr)
            emptiedSpare();
        juce.run(juceInstance, std::min(preparedLength, numSamples - chunkStart));
        if (chunkStart > 0 && hostOutput != nullptr)
            appendSpareEvents(chunkStart, hostCapacity);
    }
    // A host may run again without reconnecting, so the ports must not stay on the last chunk's
    // addresses.
    connectHostPorts();
}

void Lv2Instance::pointAudioPortsAt(uint32_t offset) noexcept
{
    for (uint32_t port = 0; port < numAudioPorts; ++port)
        juce.connect_port(juceInstance, port,
                          audio[port] != nullptr ? audio[port] + offset : nullptr);
}

void Lv2Instance::connectHostPorts() noexcept
{
    pointAudioPortsAt(0);
    juce.connect_port(juceInstance, atomInputPort, const_cast<LV2_Atom_Sequence*>(hostInput));
    juce.connect_port(juceInstance, atomOutputPort,
                      hostOutput != nullptr ? hostOutput : emptiedSpare());
}

LV2_Atom_Sequence* Lv2Instance::emptiedSpare() noexcept
{
    // The array's uint64_t elements give the sequence its 8-byte alignment. Only the header is
    // reset; type 0 marks the sequence as unwritten, which appendSpareEvents checks.
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(spare.data());
    sequence->atom.type = 0;
    sequence->atom.size = spareCapacityBytes;
    return sequence;
}

void Lv2Instance::appendSpareEvents(uint32_t offset, uint32_t hostCapacity) noexcept
{
    const auto* written = reinterpret_cast<const LV2_Atom_Sequence*>(spare.data());
    if (written->atom.type == 0 || hostOutput->atom.type != written->atom.type)
        return; // a sequence is missing on one side: nothing to append to or from
    LV2_ATOM_SEQUENCE_FOREACH(written, event)
    {
        // An event with a 3-byte body takes 16 header bytes plus 8 padded ones, 24 in all. If the
        // host sequence's size is 40, used is 48, so the copy needs a capacity of at least 72 and
        // raises the size to 64.
        const auto eventBytes =
            (uint32_t)sizeof(LV2_Atom_Event) + lv2_atom_pad_size(event->body.size);
        const auto used = (uint32_t)sizeof(LV2_Atom) + hostOutput->atom.size;
        // Stops at the first event that does not fit, so what this chunk has appended is an
        // unbroken run from its start.
        if (used + eventBytes > hostCapacity)
            return;
        auto* copy =
            reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(hostOutput) + used);
        std::memcpy(copy, event, eventBytes);
        // Event times count from the chunk's start: frame 10 of the chunk at 512 becomes frame 522
        // of the host's block.
        copy->time.frames += offset;
        hostOutput->atom.size += eventBytes;
    }
}
} // namespace velq::lv2
