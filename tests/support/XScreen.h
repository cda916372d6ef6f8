#pragma once

#include "support/CliRunner.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

// Reading the screen of a virtual X server (xwd) and moving its pointer (xdotool), for the
// tests that drive the real Standalone with real X events.
namespace velq::test::xscreen
{
inline constexpr int stepTimeoutMs = 8000; // per visible change; the machine may be loaded
inline constexpr int appStartTimeoutMs = 60000;

using Run = velq::test::CliRun;

inline Run run(const juce::StringArray& command)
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

inline bool differs(juce::Colour a, juce::Colour b)
{
    constexpr int tolerance = 24;
    return std::abs(a.getRed() - b.getRed()) > tolerance ||
           std::abs(a.getGreen() - b.getGreen()) > tolerance ||
           std::abs(a.getBlue() - b.getBlue()) > tolerance;
}

inline int changedPixels(const ScreenDump& a, const ScreenDump& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += differs(a.at({x, y}), b.at({x, y})) ? 1 : 0;
    return changed;
}

/** The bounds of what changed between two dumps inside an area (empty when nothing did). */
inline juce::Rectangle<int> changedBounds(const ScreenDump& a, const ScreenDump& b,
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
inline std::optional<juce::Point<int>> findEditor(const ScreenDump& dump)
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

/** The Standalone with a home folder of its own (fresh settings), for the tests that drive
    its editor; stopped, and its home removed, at the end. */
struct StandaloneOnScreen
{
    juce::File home = juce::File::createTempFile("home");
    juce::ChildProcess app;

    ~StandaloneOnScreen()
    {
        app.kill();
        home.deleteRecursively();
    }

    /** Starts it and waits for its editor: where the design canvas starts on screen. */
    std::optional<juce::Point<int>> startAndFindEditor()
    {
        home.createDirectory();
        if (!app.start(juce::StringArray{"sh", "-c",
                                         "HOME='" + home.getFullPathName() + "' exec '" +
                                             juce::String(VELQ_STANDALONE_PATH) + "'"},
                       0))
            return std::nullopt;
        std::optional<juce::Point<int>> origin;
        waitForScreen([&](const ScreenDump& d) { return (origin = findEditor(d)).has_value(); },
                      appStartTimeoutMs);
        return origin;
    }
};

inline Run xdotool(const juce::StringArray& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addArray(arguments);
    return run(command);
}

inline juce::String str(int v)
{
    return juce::String(v);
}

/** A press, a drag upwards in small steps and a release, with Control held if asked. */
inline void dragUp(juce::Point<int> from, int pixels, bool withControl)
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
} // namespace velq::test::xscreen
