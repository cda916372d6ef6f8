/*
 * Builds the preset in memory from front to back, working out each position from known sizes, so
 * nothing written is patched later.
 */
#include "Vst3PresetFile.h"

namespace velq::vst3
{
namespace
{
constexpr int formatVersion = 1;
constexpr int classIdLength = 32;
// 48 bytes, which is also where the component state starts, so it must match the writes that
// precede the state.
constexpr juce::int64 headerSize = 4 + 4 + classIdLength + 8;

void writeId(juce::MemoryOutputStream& out, const char* id)
{
    out.write(id, 4);
}
} // namespace

juce::MemoryBlock presetFile(const juce::String& classId, const juce::MemoryBlock& componentState)
{
    jassert(classId.length() == classIdLength && classId.containsOnly("0123456789ABCDEF"));
    juce::MemoryOutputStream out;
    writeId(out, "VST3");
    out.writeInt(formatVersion);
    out.write(classId.toRawUTF8(), classIdLength);
    const auto componentSize = (juce::int64)componentState.getSize();
    // A 100-byte state puts the list at 48 + 100 = 148.
    out.writeInt64(headerSize + componentSize); // where the chunk list starts

    out.write(componentState.getData(), componentState.getSize());

    writeId(out, "List");
    out.writeInt(1);
    writeId(out, "Comp");
    out.writeInt64(headerSize);
    out.writeInt64(componentSize);
    return out.getMemoryBlock();
}
} // namespace velq::vst3
