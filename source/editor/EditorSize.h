#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** The editor's size is one point on a line: a width in range and the height that keeps
    the design aspect ratio. */
namespace velq::editor::size
{
inline constexpr int minWidth = 649, maxWidth = 1730;
inline constexpr int minHeight = 656, maxHeight = 1748;
inline constexpr int designWidth = 865, designHeight = 874;
inline constexpr double aspectRatio = (double)designWidth / (double)designHeight;

inline const juce::Identifier editorWidthKey{"editorWidth"};
inline const juce::Identifier editorScaleKey{"editorScale"}; // older states; read only

/** round(width * 874 / 865), halves to even. */
int heightForWidth(int width);
int clampWidth(int width);

/** Width an editor opens at: the stored width when it is a clean positive number, else the
    width of the older scale step, else the design width. */
int openingWidth(const juce::ValueTree& state);
int widthOfScaleStep(double step);

/** Parses a stored width: the whole trimmed text must be a finite number above 0. */
std::optional<double> parseStoredWidth(const juce::String& text);

struct DisplayArea
{
    juce::Rectangle<int> total; // whole screen
    juce::Rectangle<int> user;  // without menu bar and dock
};

/** Index of the display that holds most of the area (later ones win ties), -1 if none. */
int displayHolding(juce::Rectangle<int> areaOnScreen, const std::vector<DisplayArea>& displays);

/** Largest width whose height still fits the available height on screen, never below the
    width the window had before it grew. */
int widthFittingHeight(int availableOnScreen, double ownUnitsPerScreenUnit, int previousWidth);
} // namespace velq::editor::size
