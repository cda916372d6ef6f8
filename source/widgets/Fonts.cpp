#include "widgets/Fonts.h"

#include "widgets/EmbeddedResources.h"

#include <cstdint>

namespace velq::ui
{
namespace fonts
{

namespace
{

constexpr std::size_t sfntHeaderSize = 12;
constexpr std::size_t sfntTableRecordSize = 16;

std::uint32_t readBigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

std::uint16_t readBigEndian16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

} // namespace

bool isPlausibleFontFile(const void* data, std::size_t size)
{
    if (data == nullptr || size < sfntHeaderSize)
        return false;

    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto version = readBigEndian32(bytes);
    const bool knownVersion = version == 0x00010000u || version == 0x4F54544Fu /* OTTO */ ||
                              version == 0x74727565u /* true */;
    const auto numTables = readBigEndian16(bytes + 4);
    if (!knownVersion || numTables == 0 ||
        sfntHeaderSize + std::size_t(numTables) * sfntTableRecordSize > size)
        return false;

    for (std::size_t i = 0; i < numTables; ++i)
    {
        const auto* record = bytes + sfntHeaderSize + i * sfntTableRecordSize;
        const std::uint64_t offset = readBigEndian32(record + 8);
        const std::uint64_t length = readBigEndian32(record + 12);
        if (offset + length > size)
            return false;
    }
    return true;
}

juce::Typeface::Ptr makeTypeface(const void* data, std::size_t size)
{
    // The Linux back-end dereferences a null face when FreeType rejects the data, so
    // unreadable data must never reach it.
    if (!isPlausibleFontFile(data, size))
        return nullptr;

    // Some platforms hand back an unnamed, glyphless typeface for data they cannot read.
    auto typeface = juce::Typeface::createSystemTypefaceFor(data, size);
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

juce::Typeface::Ptr chooseTypeface(bool wantEmphasis, const juce::Typeface::Ptr& emphasised,
                                   const juce::Typeface::Ptr& regular)
{
    return wantEmphasis && emphasised != nullptr ? emphasised : regular;
}

juce::Font makeFont(const juce::Typeface::Ptr& typeface, float size, HeightUnit unit)
{
    const auto font = typeface != nullptr ? juce::Font(typeface) : juce::Font();
    return unit == HeightUnit::points ? font.withPointHeight(size) : font.withHeight(size);
}

namespace
{

struct TypefacePair
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr emphasised;
};

juce::Typeface::Ptr embeddedTypeface(const char* fileName)
{
    const auto resource = findEmbeddedResource(fileName);
    auto typeface = makeTypeface(resource.data, resource.size);
    // Loading a glyph here creates the framework's leak counters for glyphs before this
    // process-lifetime typeface is complete; they then outlive it and stay silent at exit.
    if (typeface != nullptr)
        typeface->getStringWidth("a");
    return typeface;
}

// Built once per process and kept until the library unloads.
const TypefacePair& faceTypefaces()
{
    static const TypefacePair pair{embeddedTypeface("Outfit-Regular.ttf"),
                                   embeddedTypeface("Outfit-SemiBold.ttf")};
    return pair;
}

const TypefacePair& meterTypefaces()
{
    static const TypefacePair pair{embeddedTypeface("DMSans-Medium.ttf"),
                                   embeddedTypeface("DMSans-SemiBold.ttf")};
    return pair;
}

} // namespace
} // namespace fonts

juce::Font faceFont(float size, bool semibold)
{
    const auto& pair = fonts::faceTypefaces();
    return fonts::makeFont(fonts::chooseTypeface(semibold, pair.emphasised, pair.regular), size,
                           fonts::HeightUnit::pixels);
}

juce::Font vuFont(float size, bool bold)
{
    const auto& pair = fonts::meterTypefaces();
    return fonts::makeFont(fonts::chooseTypeface(bold, pair.emphasised, pair.regular), size,
                           fonts::HeightUnit::points);
}

} // namespace velq::ui
