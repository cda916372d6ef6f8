#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velq::ui
{

// Face font (faceplate, buttons, menus, switches): Outfit, height in pixels.
juce::Font faceFont(float size, bool semibold);

// Meter scale font: DM Sans, height in points.
juce::Font vuFont(float size, bool bold);

namespace fonts
{

enum class HeightUnit
{
    pixels,
    points
};

// True when the data has a complete TrueType/OpenType table directory.
bool isPlausibleFontFile(const void* data, std::size_t size);

// A typeface made from font file data, or nullptr when the data is not a usable font.
juce::Typeface::Ptr makeTypeface(const void* data, std::size_t size);

// The emphasised typeface when it is wanted and could be made, else the regular one.
juce::Typeface::Ptr chooseTypeface(bool wantEmphasis, const juce::Typeface::Ptr& emphasised,
                                   const juce::Typeface::Ptr& regular);

// A font on the typeface (the framework's default font when there is none).
juce::Font makeFont(const juce::Typeface::Ptr& typeface, float size, HeightUnit unit);

} // namespace fonts
} // namespace velq::ui
