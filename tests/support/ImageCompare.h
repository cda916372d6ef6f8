#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace velq::test
{
/** How many pixels of two pictures of one size differ in any channel (-1 for other sizes);
    row by row, so that whole editor pictures compare fast in the -O0 sanitizer build. */
inline int differingPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return -1;
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t)(a.getWidth() * first.pixelStride);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (std::memcmp(first.getLinePointer(y), second.getLinePointer(y), rowBytes) == 0)
            continue;
        for (int x = 0; x < a.getWidth(); ++x)
            count += std::memcmp(first.getPixelPointer(x, y), second.getPixelPointer(x, y),
                                 (size_t)first.pixelStride) != 0
                         ? 1
                         : 0;
    }
    return count;
}
} // namespace velq::test
