#include "widgets/Fonts.h"

#include "widgets/EmbeddedResources.h"

namespace velq::ui
{
namespace fonts
{

juce::Typeface::Ptr makeTypeface(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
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

} // namespace fonts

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
    return fonts::makeTypeface(resource.data, resource.size);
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

juce::Font faceFont(float size, bool semibold)
{
    const auto& pair = faceTypefaces();
    return fonts::makeFont(fonts::chooseTypeface(semibold, pair.emphasised, pair.regular), size,
                           fonts::HeightUnit::pixels);
}

juce::Font vuFont(float size, bool bold)
{
    const auto& pair = meterTypefaces();
    return fonts::makeFont(fonts::chooseTypeface(bold, pair.emphasised, pair.regular), size,
                           fonts::HeightUnit::points);
}

} // namespace velq::ui
