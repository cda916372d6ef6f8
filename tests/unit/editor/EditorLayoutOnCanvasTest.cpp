/*
 * Checks where the editor puts its controls, in which order they overlap, and how its size is
 * restored, limited and stored. Expected positions are design rectangles on an 865 x 874 canvas,
 * multiplied by a whole factor and compared with the live components. Rack children are listed
 * relative to the rack, so the rack's origin is added before scaling. The size tests compare the
 * actual bounds with the width kept in the processor's state, which can differ when the host
 * forces a size.
 */
#include "EditorTestSupport.h"
#include "editor/EditorSize.h"

#include <gtest/gtest.h>

#include <map>

using velq::test::boundsInEditor;

namespace
{
// Design rectangles of the editor's direct children on the 865 x 874 canvas.
const std::map<juce::String, juce::Rectangle<int>> designRects{
    {"rack", {18, 131, 829, 725}},           {"prevPresetButton", {146, 22, 30, 32}},
    {"presetButton", {180, 22, 200, 32}},    {"nextPresetButton", {384, 22, 30, 32}},
    {"savePresetButton", {418, 22, 56, 32}}, {"bypassButton", {681, 22, 80, 32}},
    {"aboutButton", {769, 22, 68, 32}},      {"inputLabel", {28, 81, 38, 30}},
    {"inputTrimSlider", {70, 81, 30, 30}},   {"eqLabel", {118, 81, 20, 30}},
    {"eqModeSwitch", {142, 81, 96, 30}},     {"eqLinkButton", {242, 81, 56, 30}},
    {"satLabel", {315, 81, 26, 30}},         {"satModeSwitch", {345, 81, 96, 30}},
    {"satLinkButton", {445, 81, 56, 30}},    {"osRealtimeBox", {518, 81, 110, 30}},
    {"osRenderBox", {632, 81, 104, 30}},     {"autoGainButton", {753, 81, 84, 30}},
    {"aboutPanel", {0, 0, 865, 874}},
};

// Rack children, in rack coordinates: side 0 and side 1.
struct KnobRects
{
    // Pointer to member, so the same table serves both sides: the side index picks the object and
    // this picks the knob.
    juce::Slider VelqAudioProcessorEditor::SideControls::*knob;
    juce::Rectangle<int> side0, side1;
};
const KnobRects knobRects[]{
    {&VelqAudioProcessorEditor::SideControls::highGain, {21, 72, 176, 176}, {216, 72, 176, 176}},
    {&VelqAudioProcessorEditor::SideControls::highFreq, {56, 265, 106, 106}, {251, 265, 106, 106}},
    {&VelqAudioProcessorEditor::SideControls::lowFreq, {56, 385, 106, 106}, {251, 385, 106, 106}},
    {&VelqAudioProcessorEditor::SideControls::lowGain, {21, 508, 176, 176}, {216, 508, 176, 176}},
    {&VelqAudioProcessorEditor::SideControls::drive, {435, 332, 176, 176}, {631, 332, 176, 176}},
    {&VelqAudioProcessorEditor::SideControls::mix, {427, 530, 106, 106}, {623, 530, 106, 106}},
    {&VelqAudioProcessorEditor::SideControls::outputTrim,
     {513, 530, 106, 106},
     {709, 530, 106, 106}},
};

// Scales position and size alike, so the result is right only for coordinates measured from the
// canvas origin.
juce::Rectangle<int> scaled(juce::Rectangle<int> r, int factor)
{
    return {r.getX() * factor, r.getY() * factor, r.getWidth() * factor, r.getHeight() * factor};
}

// The parameter is the scale factor. GoogleTest builds a new object for each value, so each factor
// starts with a newly opened editor.
struct EditorCanvasTest : ::testing::TestWithParam<int>
{
    velq::test::EditorFixture fixture;
};
} // namespace

TEST_P(EditorCanvasTest, EveryControlSitsAtItsDesignRectangleScaled)
{
    const auto factor = GetParam();
    auto& editor = fixture.open();
    editor.setSize(865 * factor, velq::editor::size::heightForWidth(865 * factor));

    // Children whose name is missing from the table are skipped, so a new control is not checked
    // until it gets a rectangle.
    for (auto& [name, child] : editor.namedCanvasChildren())
        if (designRects.count(name) != 0)
            EXPECT_EQ(child->getBoundsInParent(), scaled(designRects.at(name), factor)) << name;

    const auto rackOrigin = juce::Point<int>(18, 131);
    for (int side = 0; side < 2; ++side)
        for (const auto& k : knobRects)
        {
            // Side 0's high gain at {21, 72} moves to {39, 203} on the canvas. At factor 2 it must
            // be at {78, 406} and measure 352 x 352.
            const auto design = (side == 0 ? k.side0 : k.side1) + rackOrigin;
            EXPECT_EQ(boundsInEditor(editor, editor.getSide(side).*(k.knob)),
                      scaled(design, factor))
                << "side " << side;
        }
    EXPECT_EQ(boundsInEditor(editor, editor.getVuMeter(1)),
              scaled(juce::Rectangle<int>(576, 40, 286, 286) + rackOrigin, factor));
    // Not scaled: the bar area is reported in design coordinates at either factor.
    EXPECT_EQ(editor.getTopBarArea(), juce::Rectangle<int>(18, 14, 829, 48));
}

// Runs the test at widths 865 and 1730; a TEST_P has no cases until it is instantiated.
INSTANTIATE_TEST_SUITE_P(DesignAndDoubleWidth, EditorCanvasTest, ::testing::Values(1, 2));

TEST(EditorCanvas, ZOrderPutsTheAboutPanelOverEverything)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    juce::Array<juce::Component*> children; // the framework's resize corner aside
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*>(child) == nullptr)
            children.add(child);
    // JUCE paints children in list order, so the last one is on top. The bubble comes right below
    // the panel and above the other controls.
    EXPECT_EQ(children.getLast(), &editor.getAboutPanel());
    EXPECT_EQ(children[children.size() - 2], &editor.getReadoutBubble());
}

TEST(EditorCanvas, RackSwitchesSitAboveTheKnobsFromTheStart)
{
    // The knobs join the rack after the first layout; the switches must still end on top
    // without waiting for a resize.
    velq::test::EditorFixture fixture;
    auto& rack = fixture.open().getRack();
    int lastKnob = -1;
    int vintage = -1;
    for (int i = 0; i < rack.getNumChildComponents(); ++i)
    {
        auto* child = rack.getChildComponent(i);
        if (dynamic_cast<juce::Slider*>(child) != nullptr)
            lastKnob = i;
        if (auto* button = dynamic_cast<juce::Button*>(child))
            if (button->getButtonText() == "vint.")
                vintage = i;
    }
    // Without this check, a rack with no knobs would leave -1 here and any switch index would pass
    // the next line.
    ASSERT_GE(lastKnob, 0);
    EXPECT_GT(vintage, lastKnob);
}

TEST(EditorCanvas, StoredWidthStaysInRangeWhateverTheHostForces)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    EXPECT_EQ((int)fixture.stored(velq::editor::size::editorWidthKey), 865);
    editor.setSize(500, 505);
    // The stored width is held between 649 and 1730, which is 0.75 and 2 times 865, the lower one
    // rounded up from 648.75. The drawing still follows the forced size, so the rack's scale below
    // is 500 / 865.
    EXPECT_EQ((int)fixture.stored(velq::editor::size::editorWidthKey), 649);
    EXPECT_FLOAT_EQ(editor.getRack().getTransform().getScaleFactor(), 500.0f / 865.0f);
    editor.setSize(2400, 2425);
    EXPECT_EQ((int)fixture.stored(velq::editor::size::editorWidthKey), 1730);
    editor.setSize(1000, 1010);
    EXPECT_EQ((int)fixture.stored(velq::editor::size::editorWidthKey), 1000);
}

// Heights follow the design ratio: 600 is raised to 649, and 649 * 874 / 865 rounds to 656. Text
// counts when it is a number with spaces around it, while "900px" falls back to 865. An
// editorScale of 4 gives 1.5 times the design width, 1297.5 rounded to 1298.
TEST(EditorCanvas, OpeningSizeComesFromTheHostState)
{
    struct Case
    {
        const char* key;
        juce::var value;
        int width, height;
    };
    const Case cases[]{{nullptr, {}, 865, 874},
                       {"editorWidth", 600, 649, 656},
                       {"editorWidth", 2000, 1730, 1748},
                       {"editorWidth", " 1000 ", 1000, 1010},
                       {"editorWidth", "900px", 865, 874},
                       {"editorScale", 4, 1298, 1312},
                       {"editorScale", 2.5, 865, 874}};
    for (const auto& c : cases)
    {
        velq::test::EditorFixture fixture;
        // Must be set before open(), because the opening size is taken from the state at that
        // point.
        if (c.key != nullptr)
            fixture.processor.apvts.state.setProperty(c.key, c.value, nullptr);
        auto& editor = fixture.open();
        EXPECT_EQ(editor.getWidth(), c.width) << c.value.toString();
        EXPECT_EQ(editor.getHeight(), c.height) << c.value.toString();
        // Whichever key supplied the size, the width in use is written back under editorWidth.
        EXPECT_EQ((int)fixture.stored("editorWidth"), c.width);
    }
}

TEST(EditorCanvas, DoubleClickOnTheResizeCornerRestoresTheDesignSize)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    editor.setBounds(40, 30, 1400, 1414);
    juce::Component* corner = nullptr;
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*>(child) != nullptr)
            corner = child;
    ASSERT_NE(corner, nullptr);

    // The same double-click outside the corner must leave the size alone, so the reset depends on
    // the component hit.
    editor.mouseDoubleClick(velq::test::mouseEventOn(editor, {}, {}, 2)); // elsewhere: nothing
    EXPECT_EQ(editor.getWidth(), 1400);

    auto event = velq::test::mouseEventOn(*corner, {5, 5}, {5, 5}, 2);
    editor.mouseDoubleClick(event);
    // The top left corner stays at 40, 30; only the size returns to the design.
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(40, 30, 865, 874));
    EXPECT_EQ((int)fixture.stored("editorWidth"), 865);
}
