/*
 * Drives NativeNeedle through present, hide and detach against fake layers and a fake display
 * link, then checks what reached the layers, the clock's slots and the link's log. makeNeedle
 * binds each needle to the fixture's one clock and also returns the fake behind it, so a test can
 * set what the platform answers and read what it was sent. As the link never ticks, a slot's last
 * fraction changes only through calls the test makes itself. A false result from present means
 * that the caller has to go on painting the needle.
 */
#include "vu/NativeNeedle.h"
#include "FakeNeedlePlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velq::vu;
using velq::test::FakeDisplayLink;
using velq::test::FakeLayers;

namespace
{
NeedleGeometry someGeometry()
{
    return velq::test::meterGeometry(10.0f, 20.0f);
}

// The start fraction (0.5) differs from the level (0.25) on purpose: a slot that holds 0.5 was
// filled from the presentation and not by reading the level.
NativeNeedle::Presentation presentation(NeedleGeometry g = someGeometry(), float level = 0.25f)
{
    return {g, 0xFF1F1A17u, 0xFF161311u, {}, [level] { return level; }, 0.5f};
}

/** Needles on one clock whose fake link starts but never ticks on its own. */
struct NativeNeedleTest : ::testing::Test
{
    FakeDisplayLink::Log linkLog;
    // Declared after linkLog, which its factory is given, so the log is built first and destroyed
    // last. Needles are locals of the tests and go before the clock they are bound to.
    NeedleClock clock{FakeDisplayLink::factory(linkLog, 60.0, FakeDisplayLink::neverTicks)};

    std::pair<std::unique_ptr<NativeNeedle>, FakeLayers*> makeNeedle()
    {
        // The needle owns the fake; the raw pointer only observes it and is valid no longer than
        // the needle lives.
        auto* layers = new FakeLayers();
        auto needle = std::make_unique<NativeNeedle>(std::unique_ptr<NeedlePlatform>(layers));
        needle->bindTo(&clock);
        return {std::move(needle), layers};
    }
};
} // namespace

TEST_F(NativeNeedleTest, FourNeedlesShareOneLinkAndTheFifthStaysPainted)
{
    std::vector<std::pair<std::unique_ptr<NativeNeedle>, FakeLayers*>> needles;
    for (int i = 0; i < 5; ++i)
        needles.push_back(makeNeedle());
    // The address of the first pair merely serves as a view handle. All needles get the same one,
    // and the vector no longer grows, so it stays put.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(needles[(size_t)i].first->present(&needles[0], presentation())) << i;
    EXPECT_FALSE(needles[4].first->present(&needles[0], presentation()));
    EXPECT_TRUE(needles[4].second->hidden);
    EXPECT_EQ(linkLog.created.load(), 1);
    EXPECT_EQ(linkLog.displayId.load(), 7u);
    EXPECT_TRUE(clock.isRunning());
    // The screen's maximum rate is kept apart from the 60 Hz that the link itself runs at.
    EXPECT_EQ(clock.counters().screenMaxFps.load(), 120.0);

    needles[1].first->detach(); // frees slot 1 for the fifth
    EXPECT_TRUE(needles[4].first->present(&needles[0], presentation()));
    EXPECT_EQ(needles[4].first->slotIndex(), 1);
}

TEST_F(NativeNeedleTest, UnchangedFramesTouchNoLayerAndAnyChangeIsResent)
{
    auto [needle, layers] = makeNeedle();
    int view = 0;
    ASSERT_TRUE(needle->present(&view, presentation()));
    ASSERT_EQ(layers->updates.size(), 1u);
    EXPECT_TRUE(layers->updates[0].rebuildMask);
    EXPECT_EQ(clock.lastFraction(0), 0.5f); // the whole slot went in with its first path
    EXPECT_EQ(layers->stroke->pathCount(), 1);

    ASSERT_TRUE(needle->present(&view, presentation()));
    EXPECT_EQ(layers->updates.size(), 1u) << "an unchanged frame must not touch the layers";

    // The smallest possible change of a field reaches the layers and rewrites the slot.
    auto moved = someGeometry();
    moved.mat02 = std::nextafter(moved.mat02, 1.0f);
    auto changed = presentation(moved);
    changed.startFraction = 0.75f;
    // A changed geometry rewrites the whole slot, so the new start fraction replaces the 0.5 held
    // until now.
    ASSERT_TRUE(needle->present(&view, std::move(changed)));
    EXPECT_EQ(layers->updates.size(), 2u);
    EXPECT_EQ(clock.lastFraction(0), 0.75f);

    // A NaN never matches, so such a geometry is sent every frame.
    auto broken = someGeometry();
    broken.length = std::numeric_limits<float>::quiet_NaN();
    needle->present(&view, presentation(broken));
    needle->present(&view, presentation(broken));
    // Two equal calls raise the count from 2 to 4; had the second matched the first, it would have
    // stopped at 3.
    EXPECT_EQ(layers->updates.size(), 4u);
}

TEST_F(NativeNeedleTest, ColoursAloneKeepTheMaskAndTheNeedlePosition)
{
    auto [needle, layers] = makeNeedle();
    int view = 0;
    ASSERT_TRUE(needle->present(&view, presentation()));
    auto dimmed = presentation();
    dimmed.needleColour = 0xFF292524u;
    // Must be ignored: with the geometry unchanged the slot is not rewritten, otherwise a mere
    // colour change would make the needle jump.
    dimmed.startFraction = 0.9f;
    ASSERT_TRUE(needle->present(&view, std::move(dimmed)));
    ASSERT_EQ(layers->updates.size(), 2u);
    EXPECT_FALSE(layers->updates[1].rebuildMask);
    EXPECT_EQ(layers->updates[1].needleColour, 0xFF292524u);
    EXPECT_EQ(clock.lastFraction(0), 0.5f) << "the clock keeps moving from where it was";

    auto covered = presentation();
    covered.coverPath.addRoundedRectangle(50.0f, 60.0f, 40.0f, 20.0f, 4.0f);
    ASSERT_TRUE(needle->present(&view, std::move(covered)));
    EXPECT_TRUE(layers->updates[2].rebuildMask);
    // The holes are in the layer's own coordinates: the frame origin (10, 20) is taken off.
    EXPECT_EQ(layers->updates[2].maskHoles.getBounds(), juce::Rectangle<float>(40, 40, 40, 20));
}

TEST_F(NativeNeedleTest, HideKeepsLayersAndSlotAndStopsTheLinkWhenNoneIsActive)
{
    auto [needle, layers] = makeNeedle();
    int view = 0;
    ASSERT_TRUE(needle->present(&view, presentation()));
    needle->hide();
    EXPECT_TRUE(layers->hidden);
    EXPECT_TRUE(layers->created);
    EXPECT_EQ(needle->slotIndex(), 0);
    EXPECT_FALSE(clock.isSlotActive(0));
    EXPECT_FALSE(clock.isRunning());

    ASSERT_TRUE(needle->present(&view, presentation()));
    EXPECT_EQ(layers->insertions, 1) << "showing again rebuilds nothing";
    // The last presentation is remembered across hide, so an equal one only shows the layers again
    // and sends no second update.
    EXPECT_EQ(layers->updates.size(), 1u);
    EXPECT_FALSE(layers->hidden);

    int otherView = 0; // the window's view changed: detach, then attach to the new one
    ASSERT_TRUE(needle->present(&otherView, presentation()));
    EXPECT_EQ(layers->removals, 1);
    EXPECT_EQ(layers->insertions, 2);

    clock.stop();
    // A stopped clock refuses for good. The needle was visible until now, so the failing call also
    // has to deactivate its slot and hide its layers.
    EXPECT_FALSE(needle->present(&otherView, presentation()));
    EXPECT_FALSE(clock.isSlotActive(needle->slotIndex()));
    EXPECT_TRUE(layers->hidden);
}

TEST_F(NativeNeedleTest, RefusedViewsAndFailedLinksLeaveThePaintedNeedle)
{
    auto [needle, layers] = makeNeedle();
    int view = 0;
    layers->layerBacked = false;
    // The view is refused before any layer is created, so there is nothing to undo.
    EXPECT_FALSE(needle->present(&view, presentation()));
    EXPECT_FALSE(layers->created);

    layers->layerBacked = true;
    auto empty = someGeometry();
    empty.frameWidth = 0.0f;
    EXPECT_FALSE(needle->present(&view, presentation(empty)));

    linkLog.failStart = true;
    EXPECT_FALSE(needle->present(&view, presentation()));
    // The slot was already taken when the link failed to start, so it must be left inactive and
    // the layers hidden.
    EXPECT_FALSE(clock.isSlotActive(needle->slotIndex()));
    EXPECT_TRUE(layers->hidden);
    linkLog.failStart = false; // the next frame tries again
    EXPECT_TRUE(needle->present(&view, presentation()));

    // On a platform without a compositor no view is ever accepted.
    NativeNeedle painted;
    painted.bindTo(&clock);
    EXPECT_FALSE(painted.present(&view, presentation()));
    // -1 stands for no slot: a needle that can never be shown must not use up one of the four.
    EXPECT_EQ(painted.slotIndex(), -1);
}

TEST_F(NativeNeedleTest, AnotherScreenMovesTheLinkAndKeepsItRunning)
{
    auto [needle, layers] = makeNeedle();
    int view = 0;
    ASSERT_TRUE(needle->present(&view, presentation()));
    // View and geometry stay the same, so present has to look at the screen even on an otherwise
    // unchanged frame. The existing link is moved, not replaced: one created, one move.
    layers->screen = ScreenIdentity{9, 60.0};
    ASSERT_TRUE(needle->present(&view, presentation()));
    EXPECT_EQ(linkLog.created.load(), 1);
    EXPECT_EQ(linkLog.moves.load(), 1);
    EXPECT_EQ(linkLog.displayId.load(), 9u);
    EXPECT_TRUE(clock.isRunning());
    EXPECT_EQ(clock.counters().screenMaxFps.load(), 60.0);
}
