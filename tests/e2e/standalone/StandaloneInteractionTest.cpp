#include "support/VirtualDisplay.h"
#include "support/XvfbStandalone.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <optional>

// The real Standalone app under a virtual X server, driven with real X events (xdotool) and
// checked on screen dumps (xwd): what a user sees, not what a test pokes into the editor.
namespace
{
constexpr int stepTimeoutMs = 8000; // per visible change; the machine may be loaded
constexpr int appStartTimeoutMs = 60000;

using Run = velq::test::CliRun;

Run run(const juce::StringArray& command)
{
    return velq::test::runCommand(command, 30000);
}

/** A screen dump in the X window dump format: a big-endian header, colour entries, then
    rows of pixels in the server's byte order. */
class ScreenDump
{
public:
    static std::optional<ScreenDump> grab()
    {
        const auto file = juce::File::createTempFile(".xwd");
        const auto ok =
            run({"xwd", "-root", "-silent", "-out", file.getFullPathName()}).exitCode == 0;
        ScreenDump dump;
        const auto loaded = ok && file.loadFileAsData(dump.data) && dump.parse();
        file.deleteFile();
        return loaded ? std::optional<ScreenDump>(dump) : std::nullopt;
    }

    int getWidth() const { return width; }
    int getHeight() const { return height; }

    juce::Colour at(juce::Point<int> p) const
    {
        if (!juce::Rectangle<int>(width, height).contains(p))
            return {};
        const auto* row = static_cast<const juce::uint8*>(data.getData()) + pixelOffset +
                          (size_t)p.y * (size_t)bytesPerLine;
        const auto* px = row + (size_t)p.x * (size_t)bytesPerPixel;
        juce::uint32 value = 0;
        for (int i = 0; i < bytesPerPixel; ++i)
            value |= (juce::uint32)px[lsbFirst ? i : bytesPerPixel - 1 - i] << (8 * i);
        return juce::Colour(channel(value, masks[0]), channel(value, masks[1]),
                            channel(value, masks[2]));
    }

private:
    bool parse()
    {
        constexpr size_t headerFields = 25, colourEntrySize = 12;
        if (data.getSize() < headerFields * 4)
            return false;
        const auto field = [this](int i)
        {
            return (juce::uint32)juce::ByteOrder::bigEndianInt(
                static_cast<const char*>(data.getData()) + i * 4);
        };
        const auto headerSize = field(0), bitsPerPixel = field(11), colours = field(19);
        bytesPerPixel = (int)bitsPerPixel / 8;
        width = (int)field(4);
        height = (int)field(5);
        lsbFirst = field(7) == 0;
        bytesPerLine = (int)field(12);
        masks = {field(14), field(15), field(16)};
        pixelOffset = headerSize + colours * colourEntrySize;
        return field(2) == 2 /* ZPixmap */ && (bitsPerPixel == 24 || bitsPerPixel == 32) &&
               width > 0 && height > 0 && bytesPerLine >= width * bytesPerPixel &&
               pixelOffset + (size_t)bytesPerLine * (size_t)height <= data.getSize();
    }

    static juce::uint8 channel(juce::uint32 value, juce::uint32 mask)
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        return (juce::uint8)((value & mask) >> shift);
    }

    juce::MemoryBlock data;
    int width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 4;
    bool lsbFirst = true;
    std::array<juce::uint32, 3> masks{};
    size_t pixelOffset = 0;
};

bool differs(juce::Colour a, juce::Colour b)
{
    constexpr int tolerance = 24;
    return std::abs(a.getRed() - b.getRed()) > tolerance ||
           std::abs(a.getGreen() - b.getGreen()) > tolerance ||
           std::abs(a.getBlue() - b.getBlue()) > tolerance;
}

int changedPixels(const ScreenDump& a, const ScreenDump& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += differs(a.at({x, y}), b.at({x, y})) ? 1 : 0;
    return changed;
}

/** The bounds of what changed between two dumps inside an area (empty when nothing did). */
juce::Rectangle<int> changedBounds(const ScreenDump& a, const ScreenDump& b,
                                   juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (differs(a.at({x, y}), b.at({x, y})))
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : bounds.getUnion({x, y, 1, 1});
    return bounds;
}

/** Where the editor's design canvas starts on screen: the top bar's pink begins at (18, 14)
    and nothing left of or above it is that pink. */
std::optional<juce::Point<int>> findEditor(const ScreenDump& dump)
{
    const juce::Colour pink(0xFFF9A2C4);
    const auto isPink = [&](juce::Colour c)
    {
        return std::abs(c.getRed() - pink.getRed()) <= 2 &&
               std::abs(c.getGreen() - pink.getGreen()) <= 2 &&
               std::abs(c.getBlue() - pink.getBlue()) <= 2;
    };
    std::optional<juce::Point<int>> topLeft;
    for (int y = 0; y < dump.getHeight(); ++y)
        for (int x = 0; x < dump.getWidth(); ++x)
            if (isPink(dump.at({x, y})))
                topLeft = topLeft ? juce::Point<int>(juce::jmin(topLeft->x, x), topLeft->y)
                                  : juce::Point<int>(x, y);
    if (!topLeft)
        return std::nullopt;
    return *topLeft - juce::Point<int>(18, 14);
}

/** Repeats a screen dump until the condition holds on it or the time is up. */
template <typename Condition>
std::optional<ScreenDump> waitForScreen(Condition condition, int timeoutMs = stepTimeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    std::optional<ScreenDump> dump;
    do
    {
        dump = ScreenDump::grab();
        if (dump && condition(*dump))
            return dump;
        juce::Thread::sleep(100);
    } while (juce::Time::getMillisecondCounter() < end);
    return std::nullopt;
}

Run xdotool(const juce::StringArray& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addArray(arguments);
    return run(command);
}

juce::String str(int v)
{
    return juce::String(v);
}

/** A press, a drag upwards in small steps and a release, with Control held if asked. */
void dragUp(juce::Point<int> from, int pixels, bool withControl)
{
    juce::StringArray steps{"mousemove", str(from.x), str(from.y)};
    if (withControl)
        steps.addArray({"keydown", "ctrl"});
    steps.addArray({"mousedown", "1"});
    for (int dy = 8; dy <= pixels; dy += 8)
        steps.addArray({"mousemove", str(from.x), str(from.y - dy), "sleep", "0.04"});
    steps.addArray({"sleep", "0.2", "mouseup", "1"});
    if (withControl)
        steps.addArray({"keyup", "ctrl"});
    xdotool(steps);
}
} // namespace

// Needs a window system; EditorStandaloneInteraction below runs it under a virtual X server.
TEST(EditorStandaloneInteractionOnScreen, DISABLED_LinkedDragHoverAndOversamplingMenu)
{
    if (!velq::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    const auto home = juce::File::createTempFile("home");
    home.createDirectory();
    juce::ChildProcess app;
    ASSERT_TRUE(app.start(juce::StringArray{"sh", "-c",
                                            "HOME='" + home.getFullPathName() + "' exec '" +
                                                juce::String(VELQ_STANDALONE_PATH) + "'"},
                          0));

    // The editor is up once its pink top bar is on screen.
    std::optional<juce::Point<int>> origin;
    ASSERT_TRUE(waitForScreen([&](const ScreenDump& d)
                              { return (origin = findEditor(d)).has_value(); },
                              appStartTimeoutMs))
        << "the editor never appeared";
    juce::Thread::sleep(1000); // the first frames settle
    const auto at = [&](int x, int y) { return *origin + juce::Point<int>(x, y); };
    const auto move = [&](juce::Point<int> p) { xdotool({"mousemove", str(p.x), str(p.y)}); };
    const auto park = [&] { move(at(850, 8)); }; // bare background: no readout, no help
    // Rack children sit at rack (18, 131) + their rack bounds; a shrunk square avoids the
    // drag readout that sits over a knob's top edge.
    const auto rackRect = [&](int x, int y, int w, int h)
    { return juce::Rectangle<int>(at(18 + x, 131 + y), at(18 + x + w, 131 + y + h)).reduced(24); };
    const auto lowGainA = rackRect(21, 508, 176, 176), lowGainB = rackRect(216, 508, 176, 176);
    const auto highGainA = rackRect(21, 72, 176, 176), highGainB = rackRect(216, 72, 176, 176);

    // Unlink the EQ with its button.
    park();
    const auto linked = ScreenDump::grab();
    ASSERT_TRUE(linked);
    xdotool({"mousemove", str(at(270, 96).x), str(at(270, 96).y), "click", "1"});
    park();
    const auto unlinked = waitForScreen(
        [&](const ScreenDump& d) {
            return changedPixels(*linked, d, {at(242, 81), at(298, 111)}) > 20;
        });
    ASSERT_TRUE(unlinked) << "the link button did not change";

    // A Control-drag of side a's low gain moves side b's along...
    dragUp(lowGainA.getCentre(), 64, true);
    park();
    const auto mirrored = waitForScreen(
        [&](const ScreenDump& d)
        {
            return changedPixels(*unlinked, d, lowGainA) > 50 &&
                   changedPixels(*unlinked, d, lowGainB) > 50;
        });
    EXPECT_TRUE(mirrored) << "a Control-drag of L/M low gain must move R/S low gain too";

    // ...while a plain drag of side a's high gain leaves side b's alone.
    const auto beforePlain = ScreenDump::grab();
    ASSERT_TRUE(beforePlain);
    dragUp(highGainA.getCentre(), 64, false);
    park();
    const auto plain = waitForScreen([&](const ScreenDump& d)
                                     { return changedPixels(*beforePlain, d, highGainA) > 50; });
    ASSERT_TRUE(plain) << "the drag did not move L/M high gain";
    juce::Thread::sleep(500);
    if (const auto settled = ScreenDump::grab())
        EXPECT_EQ(changedPixels(*beforePlain, *settled, highGainB), 0);

    // Resting on side b's drive knob shows its value bubble above it (y = 440 on the canvas).
    const auto bubblePoint = at(737, 443);
    const auto beforeHover = ScreenDump::grab();
    ASSERT_TRUE(beforeHover);
    EXPECT_TRUE(differs(beforeHover->at(bubblePoint), juce::Colour(0xFF111111)));
    move(at(737, 551));
    EXPECT_TRUE(waitForScreen([&](const ScreenDump& d)
                              { return !differs(d.at(bubblePoint), juce::Colour(0xFF111111)); }))
        << "no readout bubble over the hovered knob";

    // Picking from the oversampling menu leaves no picture of the menu behind, without the
    // mouse moving again.
    park();
    juce::Thread::sleep(300);
    const auto beforeMenu = waitForScreen(
        [&](const ScreenDump& d) { return differs(d.at(bubblePoint), juce::Colour(0xFF111111)); });
    ASSERT_TRUE(beforeMenu);
    const auto belowBox = juce::Rectangle<int>(at(300, 114), at(865, 600));
    xdotool({"mousemove", str(at(573, 96).x), str(at(573, 96).y), "click", "1"});
    juce::Rectangle<int> menu;
    ASSERT_TRUE(waitForScreen(
        [&](const ScreenDump& d)
        { return (menu = changedBounds(*beforeMenu, d, belowBox)).getHeight() > 40; }))
        << "the menu did not open";
    juce::Thread::sleep(300); // let the menu finish drawing before picking its last item
    if (const auto open = ScreenDump::grab())
        menu = changedBounds(*beforeMenu, *open, belowBox);
    xdotool({"mousemove", str(menu.getCentreX()), str(menu.getBottom() - 8), "click", "1"});
    EXPECT_TRUE(waitForScreen([&](const ScreenDump& d)
                              { return changedPixels(*beforeMenu, d, menu) == 0; }))
        << "the closed menu is still drawn at " << menu.toString().toStdString();

    app.kill();
    home.deleteRecursively();
}

// Starts this test program again under a virtual X server for the on-screen test above.
TEST(EditorStandaloneInteraction, UnderXvfbWithRealXEvents)
{
    if (!velq::test::standaloneIsBuilt())
        GTEST_SKIP() << "this build leaves the Standalone app out";
    if (const auto why = velq::test::whyNoVirtualDisplay({"xdotool", "xwd"}); why.isNotEmpty())
        GTEST_SKIP() << why;
    const auto run =
        velq::test::runOnVirtualDisplay("EditorStandaloneInteractionOnScreen.*", 180000);
    EXPECT_TRUE(velq::test::passedTests(run, 1)) << run.output;
}
