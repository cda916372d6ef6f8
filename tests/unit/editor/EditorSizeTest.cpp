/*
 * Checks how a stored width or an older scale step becomes the editor's opening width, and how far
 * a resize may grow on a given display. The size functions are called directly with literal
 * values. The constrainer runs through a subclass that answers its two desktop questions from
 * plain fields, so a test sets up its own displays. The fixture gives it the limits, the aspect
 * ratio and one display, then propose() plays a single resize through checkBounds().
 */
#include "editor/EditorSize.h"
#include "editor/VelqScreenFitConstrainer.h"

#include <gtest/gtest.h>

namespace size = velq::editor::size;

namespace
{
juce::ValueTree stateWith(const juce::var& width, const juce::var& scale)
{
    // A void value leaves its property out altogether, so the table can tell a key that was never
    // stored from one that holds unusable text.
    juce::ValueTree state("PARAMETERS");
    if (!width.isVoid())
        state.setProperty(size::editorWidthKey, width, nullptr);
    if (!scale.isVoid())
        state.setProperty(size::editorScaleKey, scale, nullptr);
    return state;
}
} // namespace

TEST(EditorSize, OpeningWidthFromStoredWidthOrOlderScaleStep)
{
    struct Case
    {
        juce::var width, scale;
        int expected;
    };
    // Usable widths are clamped: 600 gives 649 and 2000 gives 1730. Zero and negative widths are
    // not clamped up to 649 but count as no width, giving 865. Steps 1, 3 and 4 stand for 0.75,
    // 1.25 and 1.5 times 865, so step 4 is 1297.5, rounded to 1298.
    const Case cases[]{
        {{}, {}, 865},
        {600, {}, 649},
        {2000, {}, 1730},
        {" 1000 ", {}, 1000},
        {"900px", 4, 1298}, // trailing characters: ignored in favour of the scale step
        {"900px", {}, 865},
        {"", 1, 649},
        {"nan", 3, 1081},
        {"inf", {}, 865},
        {0, {}, 865},
        {-700, {}, 865},
        {1000.5, {}, 1000}, // halves to even
        {1001.5, {}, 1002},
        {{}, 4, 1298},
        {{}, 2.5, 865},
        {{}, "abc", 865},
        {"1e99999999999", 3, 1081}, // exponents beyond an int: infinite, so the step decides
        {{}, "4e99999999999", 865},
        {{}, "4e-99999999999", 865},
    };
    for (const auto& c : cases)
        EXPECT_EQ(size::openingWidth(stateWith(c.width, c.scale)), c.expected)
            << "width '" << c.width.toString() << "' scale '" << c.scale.toString() << "'";
}

TEST(EditorSize, HeightKeepsTheDesignAspectRatio)
{
    EXPECT_EQ(size::heightForWidth(865), 874);
    EXPECT_EQ(size::heightForWidth(649), 656);
    EXPECT_EQ(size::heightForWidth(1730), 1748);
    EXPECT_EQ(size::heightForWidth(1298), 1312);
    EXPECT_EQ(size::heightForWidth(1000), 1010);
}

TEST(EditorSize, DisplayHoldingMostOfTheEditorWinsLaterOnTies)
{
    const std::vector<size::DisplayArea> displays{{{0, 0, 1000, 800}, {0, 0, 1000, 780}},
                                                  {{1000, 0, 1000, 800}, {1000, 0, 1000, 780}}};
    // The editor spans x 900 to 1300, so 100 of its pixels lie on the first display and 300 on the
    // second. At x 800 each display holds 200.
    EXPECT_EQ(size::displayHolding({900, 0, 400, 100}, displays), 1);
    EXPECT_EQ(size::displayHolding({700, 0, 400, 100}, displays), 0);
    EXPECT_EQ(size::displayHolding({800, 0, 400, 100}, displays), 1); // tie
    EXPECT_EQ(size::displayHolding({0, 0, 10, 10}, {}), -1);
}

namespace
{
class FakeDesktopFit : public VelqScreenFitConstrainer
{
public:
    using VelqScreenFitConstrainer::VelqScreenFitConstrainer;
    std::vector<size::DisplayArea> displays;
    bool onDesktop = true;

protected:
    bool isOnDesktop() const override { return onDesktop; }
    std::vector<size::DisplayArea> displayAreas() const override { return displays; }
};

struct ScreenFitTest : ::testing::Test
{
    juce::Component editor;
    FakeDesktopFit fit{editor};

    void SetUp() override
    {
        fit.setSizeLimits(size::minWidth, size::minHeight, size::maxWidth, size::maxHeight);
        fit.setFixedAspectRatio(size::aspectRatio);
        fit.displays = {{{0, 0, 2560, 1440}, {0, 25, 2560, 1350}}};
    }

    juce::Rectangle<int> propose(juce::Rectangle<int> previous, int width)
    {
        // The editor has to sit at the old bounds first, because its place on screen, including a
        // parent's transform, decides how much room is left. The last two flags say that the
        // bottom and right edges are dragged, so the top left corner stays put.
        editor.setBounds(previous);
        juce::Rectangle<int> bounds{previous.getX(), previous.getY(), width,
                                    size::heightForWidth(width)};
        fit.checkBounds(bounds, previous, {-10000, -10000, 20000, 20000}, false, false, true, true);
        return bounds;
    }
};
} // namespace

TEST_F(ScreenFitTest, GrowthStopsAtTheBottomOfTheUsableArea)
{
    const auto result = propose({0, 300, 865, 874}, 1400);
    // 1375 - 300 = 1075 pixels of room: floor(1075 * 865 / 874) = 1063.
    EXPECT_EQ(result.getWidth(), 1063);
    EXPECT_EQ(result.getHeight(), size::heightForWidth(1063));
    EXPECT_LE(result.getBottom(), 1375);
}

TEST_F(ScreenFitTest, NeverEndsSmallerThanBeforeAndNeverBelowTheMinimum)
{
    // The room alone would allow a width of only 98, but running out of room stops growth and does
    // not shrink the editor.
    EXPECT_EQ(propose({0, 1275, 865, 874}, 1000).getWidth(), 865); // only 100 px of room
    EXPECT_EQ(propose({0, 1275, 649, 656}, 700).getWidth(), 649);
}

TEST_F(ScreenFitTest, ShrinkingAndOffDesktopUseTheLimitsOnly)
{
    EXPECT_EQ(propose({0, 1275, 1200, 1213}, 500).getWidth(), 649);
    fit.onDesktop = false;
    EXPECT_EQ(propose({0, 1275, 865, 874}, 1500).getWidth(), 1500);
    fit.onDesktop = true;
    // With no display to measure against, only the size limits apply, and 1500 lies within them.
    fit.displays.clear();
    EXPECT_EQ(propose({0, 1275, 865, 874}, 1500).getWidth(), 1500);
}

TEST_F(ScreenFitTest, HostScaleTransformCountsInScreenUnits)
{
    juce::Component host;
    host.addChildComponent(editor);
    host.setBounds(0, 0, 4000, 4000);
    host.setTransform(juce::AffineTransform::scale(0.5f)); // the editor appears at half size
    const auto result = propose({0, 1800, 865, 874}, 1200);
    // Top on screen 900: 475 screen pixels of room are 950 editor units.
    EXPECT_EQ(result.getWidth(), 940);
}
