#include "support/CliRunner.h"
#include "support/MessagePump.h"
#include "support/VirtualDisplay.h"
#include "unit/editor/EditorTestSupport.h"
#include "widgets/PointerOver.h"
#include "widgets/VelqSwitch.h"

#include <gtest/gtest.h>

// The framework's table of X11 functions, declared as its own sources see it. Last: the X
// headers' macros (None, Bool, Status, KeyPress) would break the headers above. In the
// framework's order: Xlib.h comes before the headers that build on it.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/Xmd.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/Xcursor/Xcursor.h>
#undef SIZEOF
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>
#include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>
// clang-format on

namespace
{
int pointerQueries = 0;
juce::X11Symbols::XQueryPointer serverQueryPointer = nullptr;

Bool countedQueryPointer(Display* display, Window window, Window* root, Window* child, int* rootX,
                         int* rootY, int* x, int* y, unsigned int* mask)
{
    ++pointerQueries;
    return serverQueryPointer(display, window, root, child, rootX, rootY, x, y, mask);
}

/** Counts every XQueryPointer the framework makes while it lives: each one is a blocking
    round trip to the X server. */
struct PointerQueryCounter
{
    PointerQueryCounter()
    {
        auto* symbols = juce::X11Symbols::getInstance();
        serverQueryPointer = std::exchange(symbols->xQueryPointer, &countedQueryPointer);
        pointerQueries = 0;
    }
    ~PointerQueryCounter() { juce::X11Symbols::getInstance()->xQueryPointer = serverQueryPointer; }
};

struct MoveCounter final : juce::MouseListener
{
    int moves = 0;
    void mouseMove(const juce::MouseEvent&) override { ++moves; }
};

bool isControl(juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::Slider*>(c) != nullptr ||
            dynamic_cast<juce::Button*>(c) != nullptr ||
            dynamic_cast<juce::ComboBox*>(c) != nullptr)
            return true;
    return false;
}

/** Points of the editor's panel away from every control, spread over the window. */
std::vector<juce::Point<int>> panelPoints(juce::Component& editor, size_t count)
{
    std::vector<juce::Point<int>> points;
    for (int y = 20; y < editor.getHeight() && points.size() < count; y += 57)
        for (int x = 10; x < editor.getWidth() && points.size() < count; x += 83)
            if (auto* hit = editor.getComponentAt(x, y); hit != nullptr && !isControl(hit))
                points.push_back(editor.localPointToGlobal(juce::Point<int>(x, y)));
    return points;
}

/** The showing controls whose paint shows a hover colour of its own: the mode switches and
    the oversampling boxes. */
std::vector<juce::Component*> hoverPaintedControls(juce::Component& parent)
{
    std::vector<juce::Component*> found;
    for (auto* child : parent.getChildren())
    {
        if (!child->isShowing())
            continue;
        if (dynamic_cast<VelqSwitch*>(child) != nullptr ||
            dynamic_cast<juce::ComboBox*>(child) != nullptr)
            found.push_back(child);
        const auto below = hoverPaintedControls(*child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

/** Whether the control paints pure white somewhere along its middle row: a hovered
    switch's pill beside its thumb. */
bool showsWhiteAcrossTheMiddle(juce::Component& control)
{
    const auto picture = control.createComponentSnapshot(control.getLocalBounds(), false, 1.0f);
    for (int x = 0; x < picture.getWidth(); ++x)
        if (picture.getPixelAt(x, picture.getHeight() / 2) == juce::Colours::white)
            return true;
    return false;
}

/** Moves the real pointer (through the X server) to each point, waiting until the editor
    hears of it, and lets the hovered control paint; returns the moves the editor heard. */
template <typename AfterMove>
int tour(juce::Component& editor, const std::vector<juce::Point<int>>& points,
         AfterMove&& afterMove)
{
    MoveCounter moves;
    editor.addMouseListener(&moves, true);
    for (const auto& point : points)
    {
        const auto before = moves.moves;
        velq::test::runCommand(
            {"xdotool", "mousemove", juce::String(point.x), juce::String(point.y)}, 10000);
        velq::test::pumpMessagesUntil([&] { return moves.moves > before; }, 3000);
        afterMove();
    }
    velq::test::pumpMessages(100);
    editor.removeMouseListener(&moves);
    return moves.moves;
}
} // namespace

/** The editor in a window of its own. Needs a window system; PointerQueries below runs
    these tests under a virtual X server. */
class PointerQueriesOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!velq::test::hasDisplay())
            GTEST_SKIP() << "needs an X display";
        editor = &fixture.openOnScreen();
        ASSERT_TRUE(editor->isShowing());
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    velq::test::EditorFixture fixture;
    VelqAudioProcessorEditor* editor = nullptr;
};

TEST_F(PointerQueriesOnScreen, DISABLED_MovesOverThePanelAskTheServerNothing)
{
    const auto points = panelPoints(*editor, 12);
    ASSERT_EQ(points.size(), 12u);

    PointerQueryCounter counter;
    const auto moves = tour(*editor, points, [] {});

    EXPECT_GE(moves, (int)points.size()) << "every move reached the editor";
    EXPECT_EQ(pointerQueries, 0) << "a mouse event asked the X server where the pointer is";
}

TEST_F(PointerQueriesOnScreen, DISABLED_HoveredSwitchesAndBoxesPaintWithoutAskingTheServer)
{
    const auto controls = hoverPaintedControls(*editor);
    ASSERT_GE(controls.size(), 3u) << "switches and boxes";
    std::vector<juce::Point<int>> points;
    for (auto* control : controls)
        points.push_back(control->getScreenBounds().getCentre());

    PointerQueryCounter counter;
    size_t next = 0;
    size_t hovered = 0;
    size_t switches = 0;
    size_t whiteSwitches = 0;
    const auto moves =
        tour(*editor, points,
             [&]
             {
                 auto* control = controls[next++];
                 hovered += velq::ui::isPointerOver(*control, true) ? 1u : 0u;
                 control->repaint();
                 velq::test::pumpMessages(60); // the next display frame paints it, hot
                 if (dynamic_cast<VelqSwitch*>(control) != nullptr)
                 {
                     ++switches;
                     whiteSwitches += showsWhiteAcrossTheMiddle(*control) ? 1u : 0u;
                 }
             });

    EXPECT_GE(moves, (int)points.size()) << "every move reached the editor";
    EXPECT_EQ(hovered, controls.size()) << "the pointer was over each control as it painted";
    EXPECT_GT(switches, 0u);
    EXPECT_EQ(whiteSwitches, switches) << "a hovered switch's pill turns white";
    EXPECT_EQ(pointerQueries, 0) << "a hovered control's paint asked the X server";
}

// Starts this test program again under a virtual X server for the on-screen tests above.
TEST(PointerQueries, OnScreenUnderXvfb)
{
    if (const auto why = velq::test::whyNoVirtualDisplay({"xdotool"}); why.isNotEmpty())
        GTEST_SKIP() << why;
    const auto run = velq::test::runOnVirtualDisplay("PointerQueriesOnScreen.*", 90000);
    EXPECT_TRUE(velq::test::passedTests(run, 2)) << run.output;
}
