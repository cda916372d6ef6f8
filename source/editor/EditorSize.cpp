#include "EditorSize.h"

#include "state/SafeNumberReader.h"

#include <cmath>

namespace velq::editor::size
{
namespace
{
constexpr int defaultScaleStep = 2;

int roundHalfToEven(double value)
{
    return (int)std::nearbyint(value); // the default rounding mode breaks ties to even
}
} // namespace

int heightForWidth(int width)
{
    return roundHalfToEven((double)width * designHeight / designWidth);
}

int clampWidth(int width)
{
    return juce::jlimit(minWidth, maxWidth, width);
}

std::optional<double> parseStoredWidth(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return {};
    auto cursor = trimmed.getCharPointer();
    const auto value = safenumber::read(cursor);
    if (!cursor.isEmpty() || !std::isfinite(value) || !(value > 0.0))
        return {};
    return value;
}

int widthOfScaleStep(double step)
{
    if (step == 1.0)
        return 649;
    if (step == 3.0)
        return 1081;
    if (step == 4.0)
        return 1298;
    return designWidth;
}

int openingWidth(const juce::ValueTree& state)
{
    if (state.hasProperty(editorWidthKey))
        if (const auto stored = parseStoredWidth(state.getProperty(editorWidthKey).toString()))
            return *stored < minWidth ? minWidth
                                      : roundHalfToEven(juce::jmin(*stored, (double)maxWidth));

    if (!state.hasProperty(editorScaleKey))
        return widthOfScaleStep(defaultScaleStep);
    return widthOfScaleStep(safenumber::parse(state.getProperty(editorScaleKey).toString()));
}

int displayHolding(juce::Rectangle<int> areaOnScreen, const std::vector<DisplayArea>& displays)
{
    int best = -1;
    juce::int64 bestArea = -1;
    for (size_t i = 0; i < displays.size(); ++i)
    {
        const auto overlap = displays[i].total.getIntersection(areaOnScreen);
        const auto area = (juce::int64)overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea)
        {
            best = (int)i;
            bestArea = area;
        }
    }
    return best;
}

int widthFittingHeight(int availableOnScreen, double ownUnitsPerScreenUnit, int previousWidth)
{
    const auto fit = (int)std::floor((double)availableOnScreen * ownUnitsPerScreenUnit *
                                     designWidth / designHeight);
    return juce::jmax(clampWidth(fit), previousWidth);
}
} // namespace velq::editor::size
