#pragma once

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

/** Fuzz targets. Each target file defines its entry point with VELQ_FUZZ_TARGET: in a
    libFuzzer build (VELQ_LIBFUZZER) it is the fuzzer's LLVMFuzzerTestOneInput; in every
    other build it registers under its name, and velq_fuzz_replay runs it over the
    checked-in corpus as an ordinary test. A target checks its properties itself and calls
    fail() when one breaks, so libFuzzer keeps the input as a crash and a replay fails. */
namespace velq::fuzz
{
using Target = int (*)(const std::uint8_t* data, std::size_t size);

bool registerTarget(const char* name, Target target);
Target findTarget(const juce::String& name);

/** Prints what broke and aborts. */
[[noreturn]] void fail(const char* property);

/** The message manager and the rest of JUCE, set up once for all inputs. */
void ensureJuceIsRunning();

/** A target's fixture, made once (after JUCE) and kept for every input. */
template <typename Bench> Bench& sharedBench()
{
    ensureJuceIsRunning();
    static Bench bench;
    return bench;
}

/** Reads an input front to back; past its end every read gives zeros. */
class ByteReader
{
public:
    ByteReader(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}

    bool atEnd() const noexcept { return position >= size; }
    std::uint8_t byte() noexcept { return atEnd() ? 0 : data[position++]; }
    std::uint16_t word() noexcept { return (std::uint16_t)(byte() | (byte() << 8)); }
    /** Any bit pattern, NaNs and infinities included. */
    float rawFloat() noexcept;

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};
} // namespace velq::fuzz

#if defined(VELQ_LIBFUZZER)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
#define VELQ_FUZZ_TARGET(name)                                                                     \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define VELQ_FUZZ_TARGET(name)                                                                     \
    static int velqFuzzTarget_##name(const std::uint8_t* data, std::size_t size);                  \
    [[maybe_unused]] static const bool velqFuzzRegistered_##name =                                 \
        velq::fuzz::registerTarget(#name, velqFuzzTarget_##name);                                  \
    static int velqFuzzTarget_##name(const std::uint8_t* data, std::size_t size)
#endif
