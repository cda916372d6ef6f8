#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <array>
#include <cstdint>

namespace velq::lv2
{
/** One LV2 instance as the host sees it: JUCE's instance inside, run only on blocks it was
    prepared for. A longer run is split into chunks of the prepared length: the audio ports
    are pointed at each chunk in turn; the first chunk gets the host's input events (JUCE
    applies every event at the start of a run anyway) and writes into the host's output
    sequence; what later chunks write goes to a spare sequence and is appended to the host's,
    its times moved by the chunk's offset. An output sequence the host left unconnected is
    replaced by the spare one. Nothing on the way allocates or locks. */
class Lv2Instance
{
public:
    /** Port numbers JUCE 7.0.5's LV2 wrapper gives a stereo effect: the audio inputs and
        outputs first, then the atom input and output. The LV2 bundle tool checks the
        description against them at build time. */
    static constexpr uint32_t numAudioPorts = 4;
    static constexpr uint32_t atomInputPort = 4;
    static constexpr uint32_t atomOutputPort = 5;

    /** Takes ownership of juceInstance, made by juceDescriptor for preparedLength samples. */
    Lv2Instance(const LV2_Descriptor& juceDescriptor, LV2_Handle juceInstance,
                uint32_t preparedLength) noexcept;
    ~Lv2Instance();

    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    LV2_Handle getJuceInstance() const noexcept { return juceInstance; }
    uint32_t getPreparedLength() const noexcept { return preparedLength; }

    void connect(uint32_t port, void* data) noexcept;
    void run(uint32_t numSamples) noexcept;

    /** Room for the events one chunk writes: an announcement of every parameter is under
        2 KB. Events that do not fit are dropped, as when a host's own sequence is full. */
    static constexpr uint32_t spareCapacityBytes = 8192;

private:
    void runInChunks(uint32_t numSamples) noexcept;
    void pointAudioPortsAt(uint32_t offset) noexcept;
    void connectHostPorts() noexcept;
    LV2_Atom_Sequence* emptiedSpare() noexcept;
    void appendSpareEvents(uint32_t offset, uint32_t hostCapacity) noexcept;

    const LV2_Descriptor& juce;
    LV2_Handle juceInstance;
    uint32_t preparedLength;
    std::array<float*, numAudioPorts> audio{};
    const LV2_Atom_Sequence* hostInput = nullptr;
    LV2_Atom_Sequence* hostOutput = nullptr;
    std::array<uint64_t, spareCapacityBytes / sizeof(uint64_t)> spare{};
};
} // namespace velq::lv2
