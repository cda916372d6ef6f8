/*
 * Checks the rack's cached artwork, the dimming on bypass, the About panel's input rules and the
 * needle backdrops, all on an editor that is never put on the desktop. Painting and mouse or key
 * handlers are called directly. Parameter changes and meter levels reach the picture through
 * onDisplayFrame(), so a test calls it before taking a snapshot. The panel tests share a fixture
 * that has the panel already open.
 */
#include "EditorTestSupport.h"
#include "editor/EditorSize.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

using velq::test::mouseEventOn;

namespace
{
void paintRackAt(VelqAudioProcessorEditor::RackComponent& rack, float density)
{
    juce::Image target(juce::Image::ARGB, 64, 64, true);
    juce::Graphics g(target);
    // The scale on the graphics context plays the part of the display's density. The small target
    // does not matter, since the tests look at the cached image and not at what was drawn here.
    g.addTransform(juce::AffineTransform::scale(density));
    rack.paint(g);
}
} // namespace

TEST(RackComponent, ArtworkRendersOncePerSizeAndDensity)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    auto& rack = editor.getRack();
    paintRackAt(rack, 1.0f);
    const auto first = rack.getCachedFace();
    EXPECT_EQ(first.getWidth(), 829);
    EXPECT_EQ(first.getHeight(), 725);
    paintRackAt(rack, 1.0f);
    // Comparing two images asks whether they share the same pixel data, so this fails if the
    // artwork was rendered again, even with an identical result.
    EXPECT_TRUE(rack.getCachedFace() == first);

    editor.setSize(1730, 1748); // the rack's scale transform doubles its pixels
    paintRackAt(rack, 1.0f);
    EXPECT_EQ(rack.getCachedFace().getWidth(), 1658);
    const auto doubled = rack.getCachedFace();
    // The context's scale and the rack's own scale do not multiply: 2 in an editor at double size
    // still needs 2 x 829 = 1658 pixels, not four times 829.
    paintRackAt(rack, 2.0f); // same density reached another way: kept
    EXPECT_TRUE(rack.getCachedFace() == doubled);
    paintRackAt(rack, 3.0f); // a denser display
    EXPECT_EQ(rack.getCachedFace().getWidth(), 829 * 3);
    paintRackAt(rack, 8.0f); // capped at 4
    EXPECT_EQ(rack.getCachedFace().getWidth(), 829 * 4);
}

TEST(RackComponent, ZeroSizeRackKeepsItsImage)
{
    velq::test::EditorFixture fixture;
    auto& rack = fixture.open().getRack();
    paintRackAt(rack, 1.0f);
    const auto image = rack.getCachedFace();
    rack.setSize(0, 725);
    paintRackAt(rack, 1.0f);
    EXPECT_TRUE(rack.getCachedFace() == image);
}

TEST(RackComponent, BypassDimsKnobsAndMetersWithThePanels)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    const auto knob = velq::test::boundsInEditor(editor, editor.getSide(0).highGain).getCentre();
    const auto meter = velq::test::boundsInEditor(editor, editor.getVuMeter(0)).getCentre();
    // A point in the top bar, which must keep its exact colour while the knob, the meter and the
    // panel point at (30, 400) get darker.
    const juce::Point<int> bar{600, 38};
    const auto normal = editor.createComponentSnapshot(editor.getLocalBounds());

    fixture.setParameter("bypass", 1.0f);
    editor.onDisplayFrame();
    const auto dimmed = editor.createComponentSnapshot(editor.getLocalBounds());
    for (auto p : {knob, meter, juce::Point<int>(30, 400)})
        EXPECT_LT(dimmed.getPixelAt(p.x, p.y).getBrightness(),
                  normal.getPixelAt(p.x, p.y).getBrightness() - 0.05f)
            << p.toString();
    EXPECT_EQ(dimmed.getPixelAt(bar.x, bar.y), normal.getPixelAt(bar.x, bar.y));
}

//==============================================================================
struct AboutPanelTest : ::testing::Test
{
    velq::test::EditorFixture fixture;
    VelqAudioProcessorEditor* editor = nullptr;
    VelqAudioProcessorEditor::AboutPanel* panel = nullptr;

    void SetUp() override
    {
        editor = &fixture.open();
        panel = &editor->getAboutPanel();
        editor->openAboutPanel();
        ASSERT_TRUE(panel->isVisible());
    }

    int inaccessibleChildren() const
    {
        int count = 0;
        for (auto* child : editor->getChildren())
            count += child->isAccessible() ? 0 : 1;
        return count;
    }
};

TEST_F(AboutPanelTest, CoversTheCanvasAndHidesTheRestFromAccessibility)
{
    EXPECT_EQ(panel->getBoundsInParent(), editor->getLocalBounds());
    // The card is centred in the 865 x 874 editor: (865 - 420) / 2 is 222 after rounding down, and
    // (874 - 230) / 2 is 322.
    EXPECT_EQ(panel->cardBounds(), juce::Rectangle<int>(222, 322, 420, 230));
    EXPECT_TRUE(panel->isAccessible());
    const auto hidden = inaccessibleChildren();
    EXPECT_EQ(hidden, editor->getNumChildComponents() - 1);

    // The panel must stay the one accessible child here, and the close that follows must still
    // bring back all the others.
    editor->openAboutPanel(); // a second open changes nothing
    EXPECT_EQ(inaccessibleChildren(), hidden);

    editor->closeAboutPanel();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(inaccessibleChildren(), 0);
}

TEST_F(AboutPanelTest, KeysWhileOpen)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    struct Case
    {
        KeyPress key;
        bool consumed, staysOpen;
    };
    // The cases share one open panel, so plain Escape, the only key that closes it, has to come
    // last. Tab and the Z shortcuts are swallowed so that they do not act on the editor behind;
    // Escape with Shift or Alt is passed on.
    const Case cases[]{
        {KeyPress(KeyPress::tabKey), true, true},
        {KeyPress(KeyPress::tabKey, ModifierKeys::shiftModifier, 0), true, true},
        {KeyPress('z', ModifierKeys::ctrlModifier, 'z'), true, true},
        {KeyPress('Z', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 'Z'), true, true},
        {KeyPress('z', ModifierKeys::commandModifier, 'z'), true, true},
        {KeyPress('y', ModifierKeys::ctrlModifier, 'y'), false, true},
        {KeyPress(KeyPress::escapeKey, ModifierKeys::shiftModifier, 0), false, true},
        {KeyPress(KeyPress::escapeKey, ModifierKeys::altModifier, 0), false, true},
        {KeyPress('a'), false, true},
        {KeyPress(KeyPress::escapeKey), true, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(panel->keyPressed(c.key), c.consumed) << c.key.getTextDescription();
        EXPECT_EQ(panel->isVisible(), c.staysOpen) << c.key.getTextDescription();
    }
}

TEST_F(AboutPanelTest, ClickRules)
{
    const auto inside = panel->cardBounds().getCentre().toFloat();
    const juce::Point<float> outside{10.0f, 10.0f};

    panel->mouseDown(mouseEventOn(*panel, inside, inside)); // press on the card: stays
    EXPECT_TRUE(panel->isVisible());
    // The release lies outside the card but the press was on it. A press on the card closes the
    // panel only when the button comes up, wherever that happens.
    panel->mouseUp(mouseEventOn(*panel, outside, inside)); // released anywhere: closes
    EXPECT_FALSE(panel->isVisible());

    editor->openAboutPanel();
    panel->mouseDown(mouseEventOn(*panel, outside, outside)); // press outside: closes at once
    EXPECT_FALSE(panel->isVisible());

    editor->openAboutPanel();
    const auto edge = panel->cardBounds().getBottomRight().toFloat(); // right/bottom excluded
    panel->mouseDown(mouseEventOn(*panel, edge, edge));
    EXPECT_FALSE(panel->isVisible());
}

namespace
{
/** Plays two tones long enough for the needles to settle (offline they then hold). */
void moveNeedles(VelqAudioProcessor& processor, float left, float right)
{
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;
    processor.prepareToPlay(rate, blockSize);
    processor.setNonRealtime(true);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    // Half a second is 24000 samples, which takes 47 blocks. The block is filled afresh each time
    // because processing overwrites it, and sample + i keeps the sine running smoothly from one
    // block to the next.
    for (int sample = 0; sample < (int)rate / 2; sample += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto s = (float)std::sin(0.057 * (sample + i));
            block.setSample(0, i, left * s);
            block.setSample(1, i, right * s);
        }
        processor.processBlock(block, midi);
    }
}

/** The editor's picture with both needle backdrops on a window of one pixel per unit, or
    off screen as before. */
juce::Image editorPicture(VelqAudioProcessorEditor& editor, bool standIns)
{
    for (int ch = 0; ch < 2; ++ch)
        editor.getVuMeter(ch).getNeedleBackdrop().windowPixelScale =
            [standIns]() -> std::optional<float>
        {
            if (standIns)
                return 1.0f;
            return std::nullopt;
        };
    // The frame update comes after the new scale callbacks are in place, so that the backdrops can
    // take them up before the snapshot.
    editor.onDisplayFrame();
    return editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
}
} // namespace

// The backdrops keep a needle frame from repainting the rack and the faces; the editor must
// look the same to the pixel, bypassed or not, with the bubble over a meter or not.
TEST(RackComponent, NeedleBackdropsKeepThePictureToThePixel)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    moveNeedles(fixture.processor, 0.12f, 0.3f);
    const auto differs = [&]
    {
        // The picture with backdrops comes first and is followed at once by the opaque check,
        // because the second editorPicture() call switches the backdrops off again.
        const auto standIn = editorPicture(editor, true);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE(editor.getVuMeter(ch).getNeedleBackdrop().isOpaque());
        return velq::test::differingPixels(standIn, editorPicture(editor, false)) != 0;
    };
    editor.onDisplayFrame();
    // With the needles at rest the comparison would prove little, so the test stops here if the
    // tones did not reach the meter.
    ASSERT_GT(editor.getVuMeter(1).getTargetFraction(), 0.1f) << "the needles did not move";
    EXPECT_FALSE(differs());
    fixture.setParameter("bypass", 1.0f);
    EXPECT_FALSE(differs()) << "bypassed";
    editor.showHoverReadoutFor(editor.getSide(0).drive);
    EXPECT_FALSE(differs()) << "with the bubble";

    // At 1298 the rack is scaled by about 1.5, and the backdrops must stand down even though the
    // window still reports one pixel per unit.
    editor.setSize(1298, velq::editor::size::heightForWidth(1298));
    editorPicture(editor, true);
    EXPECT_FALSE(editor.getVuMeter(0).getNeedleBackdrop().isOpaque())
        << "a scaled rack paints itself";
}
