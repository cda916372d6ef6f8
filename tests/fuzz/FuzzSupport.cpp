/*
 * Keeps the name-to-target table that static initialisers fill before main runs, and gives the
 * targets their failure exit, JUCE start-up and float decoding.
 */
#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace velq::fuzz
{
namespace
{
std::map<std::string, Target>& registry()
{
    // Function-local, so it exists by the first registration, whatever order the files' static
    // initialisers run in.
    static std::map<std::string, Target> targets;
    return targets;
}
} // namespace

bool registerTarget(const char* name, Target target)
{
    registry()[name] = target;
    return true;
}

Target findTarget(const juce::String& name)
{
    const auto found = registry().find(name.toStdString());
    return found == registry().end() ? nullptr : found->second;
}

void fail(const char* property)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::fflush(stderr);
    std::abort();
}

void ensureJuceIsRunning()
{
    // Kept until the process ends: the targets' own statics use it.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juce);
}

float ByteReader::rawFloat() noexcept
{
    const std::uint32_t bits = (std::uint32_t)word() | ((std::uint32_t)word() << 16);
    float value;
    // Copies the bits, as reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace velq::fuzz
