/*
 * Drives a live editor on a live processor with hand-built mouse events, then checks what arrives
 * in the parameters, in the host's gesture callbacks, in the undo history and in the readout
 * bubble. Tests put the parameters in place with hostSets, which pumps messages so that the editor
 * catches up, and then call press, dragUp and release in that order. Those helpers share one
 * pointer object with the editor: they set its pressed and hovered component, while the tests set
 * its Control key and its clock directly. Link state decides whether the second side's knobs show
 * the a or the b parameters, so many tests switch a link off first.
 */
#include "EditorTestSupport.h"
#include "TestPointer.h"
#include "editor/ReadoutPlacement.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using velq::editor::LinkGroup;

/** Counts the change gestures the host sees, per parameter id. */
struct GestureLog final : juce::AudioProcessorListener
{
    // Registration lasts as long as the log does, so the processor must outlive it. The tests
    // create the log as a local while the processor belongs to the fixture, which gives that
    // order.
    explicit GestureLog(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~GestureLog() override { processor.removeListener(this); }

    juce::String idOf(int index) const
    {
        // Gesture callbacks carry an index, while the tests think in ids. A parameter without an
        // id yields an empty string, so its gestures are counted together under the empty key
        // instead of crashing the log.
        auto* parameter =
            dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String();
    }
    // The listener interface requires these two overrides; value changes are ignored because the
    // log counts gestures alone.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins[idOf(index)];
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        ++ends[idOf(index)];
    }

    juce::AudioProcessor& processor;
    // Reading a missing key with [] inserts a zero, so a test can expect 0 for an id that never
    // had a gesture.
    std::map<juce::String, int> begins, ends;
};

/** The real editor on a real processor, with a hand-moved pointer: presses, drags and
    releases are delivered to a knob and to the editor listening to it, as the framework
    delivers them. */
class EditorInteractionTest : public ::testing::Test
{
protected:
    EditorInteractionTest()
    {
        // The editor takes ownership of the probe, so the raw pointer has to be taken before the
        // move. It stays usable for as long as the editor keeps the probe.
        auto probe = std::make_unique<velq::test::TestPointer>();
        pointer = probe.get();
        editor.usePointerProbe(std::move(probe));
        // Counts the edits and still hands them to the editor's undo history.
        auto& hooks = editor.getUndoableEditHooks();
        // The init-capture copies the hook already installed before the assignment replaces it.
        // Calling hooks.open from inside the lambda instead would make it call itself without end.
        hooks.open = [this, open = hooks.open]
        {
            ++editsOpened;
            if (open)
                open();
        };
        hooks.finish = [this, finish = hooks.finish]
        {
            ++editsFinished;
            if (finish)
                finish();
        };
    }

    // Parameters hold a normalised 0 to 1 value, so it is converted back to plain units such as
    // dB. The id must exist, as the lookup result is used directly.
    float value(const char* id) const
    {
        auto* parameter = fixture.processor.apvts.getParameter(id);
        return parameter->convertFrom0to1(parameter->getValue());
    }

    /** Sets a parameter as the host would and lets the editor's timer see it. */
    void hostSets(const char* id, float plainValue)
    {
        fixture.setParameter(id, plainValue);
        velq::test::pumpMessages(60);
    }

    // Builds an event whose press position is the component's centre and whose current position is
    // the centre plus offset, so the offset is the whole drag distance. The Control modifier is
    // read from the pointer when the event is built, so pointer->control must be set before press,
    // dragUp or release is called.
    juce::MouseEvent eventOn(juce::Component& c, juce::Point<float> offset, int clicks = 1) const
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto mods = pointer->control
                              ? juce::ModifierKeys(juce::ModifierKeys::ctrlModifier |
                                                   juce::ModifierKeys::leftButtonModifier)
                              : juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre + offset,
                                mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now,
                                clicks, false);
    }

    void press(juce::Slider& knob, int clicks = 1)
    {
        // Set before the events go out, so that handlers asking the pointer during mouseDown
        // already find this knob pressed.
        pointer->under = pointer->pressed = &knob;
        const auto e = eventOn(knob, {}, clicks);
        // The knob handles the event before the editor, as JUCE calls a component's own handler
        // ahead of its mouse listeners. The editor therefore reacts to a knob that has already
        // begun its drag.
        knob.mouseDown(e);
        editor.mouseDown(e);
    }
    /** Moves the pressed knob's pointer up by dy pixels from where it was pressed. */
    void dragUp(juce::Slider& knob, float dy)
    {
        // Screen y grows downwards, hence the minus sign. The distance counts from the press and
        // not from the previous call: dragUp 30 and then 60 ends 60 pixels up, not 90.
        const auto e = eventOn(knob, {0.0f, -dy});
        knob.mouseDrag(e);
        editor.mouseDrag(e);
    }
    void release(juce::Slider& knob)
    {
        const auto e = eventOn(knob, {});
        // Cleared before mouseUp is delivered, so the handlers see no pressed knob; the pointer
        // still counts as being over it.
        pointer->pressed = nullptr;
        knob.mouseUp(e);
        editor.mouseUp(e);
    }

    // Declaration order matters: the fixture must exist before open() is called on it, and the
    // constructor body fills pointer after its null initialiser has run.
    velq::test::EditorFixture fixture;
    VelqAudioProcessorEditor& editor = fixture.open();
    velq::test::TestPointer* pointer = nullptr;
    int editsOpened = 0, editsFinished = 0;
};

// A full sweep of the rotary drag is 250 pixels; gains span 12 dB, the input 24 dB.
constexpr float pixelsPerGainDb = 250.0f / 12.0f;
// One dB is about 20.8 pixels on a gain and 10.4 on the input, so a 3 dB input move is a drag of
// 31.25 pixels.
constexpr float pixelsPerInputDb = 250.0f / 24.0f;

// Relies on both links being on in a fresh editor, as nothing here sets them. The b gain is given
// its own value first, so a knob bound to the wrong side would read -4 instead of 2.5.
TEST_F(EditorInteractionTest, LinkedRowsShowTheAParametersWhateverTheMode)
{
    hostSets("bLowGain", -4.0f);
    hostSets("eqMode", 1.0f); // M/S changes what the sides mean, not what they show
    hostSets("aLowGain", 2.5f);
    hostSets("aDrive", 6.0f);
    EXPECT_DOUBLE_EQ(editor.getSide(1).lowGain.getValue(), 2.5);
    EXPECT_DOUBLE_EQ(editor.getSide(1).drive.getValue(), 6.0);
    EXPECT_EQ(editor.getSide(1).lowGain.getTextFromValue(2.5), "2.5 dB") << "our texts stay";
    EXPECT_FLOAT_EQ(value("bLowGain"), -4.0f) << "hidden b values are kept";
}

TEST_F(EditorInteractionTest, UnlinkingByTheButtonCopiesTheAValuesAsOneEdit)
{
    hostSets("aLowGain", 2.5f);
    hostSets("aLowFreq", 5.0f);
    hostSets("aHighGain", -1.5f);
    hostSets("aHighFreq", 6.0f);
    hostSets("bLowGain", -4.0f);
    hostSets("bHighFreq", 1.0f);
    // Counts are taken after the set-up, so the checks below measure the click alone.
    const auto opened = editsOpened, finished = editsFinished;

    auto* link = dynamic_cast<juce::Button*>(editor.findControl("eqLink"));
    ASSERT_NE(link, nullptr);
    // triggerClick posts the click instead of running it, so the parameters change while the
    // messages are pumped.
    link->triggerClick();
    velq::test::pumpMessages(60);

    EXPECT_FLOAT_EQ(value("eqLink"), 0.0f);
    // Two of the b values were set to differ from a and two were left as they started, and both
    // kinds must end equal to a. The temporary id strings live until the end of each full
    // expression, long enough for value() to read them.
    for (const char* suffix : {"LowGain", "LowFreq", "HighGain", "HighFreq"})
        EXPECT_FLOAT_EQ(value(juce::String("b" + juce::String(suffix)).toRawUTF8()),
                        value(juce::String("a" + juce::String(suffix)).toRawUTF8()))
            << suffix;
    EXPECT_EQ(editsOpened - opened, 1);
    EXPECT_EQ(editsFinished - finished, 1);

    // From now on the R/S knobs show and move the b parameters.
    hostSets("bLowGain", -3.0f);
    // Different values on the two sides prove that the second row left the a parameter while the
    // first row stayed on it.
    EXPECT_DOUBLE_EQ(editor.getSide(1).lowGain.getValue(), -3.0);
    EXPECT_DOUBLE_EQ(editor.getSide(0).lowGain.getValue(), 2.5);
}

TEST_F(EditorInteractionTest, PresetThatUnlinksShowsItsBValuesWithinATick)
{
    // This manager is separate from the editor, so the editor can learn of the preset through the
    // parameters only.
    VelqPresetManager presets(fixture.processor.apvts, juce::File());
    presets.refresh();
    // Looked up by name so that the preset's position in the list doesn't matter; -1 remains if it
    // is absent, and the assertion below stops the test.
    int wideAir = -1;
    for (int i = 0; i < presets.getPresets().size(); ++i)
        if (presets.getPresets()[i].name == "Wide Air MS")
            wideAir = i;
    ASSERT_GE(wideAir, 0);
    ASSERT_TRUE(presets.applyPreset(wideAir));
    ASSERT_FLOAT_EQ(value("eqLink"), 0.0f);
    auto& sideB = editor.getSide(1);
    // The knob is rebound from pumped messages, so the test polls until the value arrives or the
    // limit of 2000 is reached. The expectations after it report a timeout as a failure.
    velq::test::pumpMessagesUntil(
        [&] { return std::abs(sideB.highGain.getValue() - value("bHighGain")) <= 1e-6; }, 2000);

    EXPECT_NEAR(sideB.highGain.getValue(), value("bHighGain"), 1e-6);
    EXPECT_NEAR(sideB.lowGain.getValue(), value("bLowGain"), 1e-6);
    // Guards the test itself: with equal sides, a knob still bound to the a parameter would pass
    // too.
    EXPECT_NE(value("bHighGain"), value("aHighGain")) << "the preset's sides differ";
}

TEST_F(EditorInteractionTest, ControlDragWhileUnlinkedMovesBothSidesInOneGestureEach)
{
    struct Case
    {
        const char* link;
        // A pointer to member lets one loop body reach a different knob in each case through the
        // .* operator.
        juce::Slider VelqAudioProcessorEditor::SideControls::*knob;
        const char* sideA;
        const char* sideB;
        float dy; // Mix starts at the top of its range, Drive at the bottom
    };
    using Side = VelqAudioProcessorEditor::SideControls;
    for (const auto& c : {Case{"eqLink", &Side::lowGain, "aLowGain", "bLowGain", 60.0f},
                          Case{"satLink", &Side::drive, "aDrive", "bDrive", 60.0f},
                          Case{"satLink", &Side::mix, "aMix", "bMix", -60.0f}})
    {
        hostSets(c.link, 0.0f);
        // Created after the link is switched off and anew for each case, so counts begin at zero
        // and hold this drag's gestures.
        GestureLog log(fixture.processor);
        const auto before = value(c.sideB);
        auto& knob = editor.getSide(0).*c.knob;
        pointer->control = true;
        press(knob);
        // Two moves within one press show that the mirrored side opens a single gesture, not one
        // per move.
        dragUp(knob, c.dy / 2.0f);
        dragUp(knob, c.dy);
        EXPECT_EQ(log.ends[c.sideB], 0) << "the mirrored gesture lasts as long as the drag";
        release(knob);
        pointer->control = false;

        EXPECT_NE(value(c.sideA), before) << c.sideA;
        EXPECT_FLOAT_EQ(value(c.sideB), value(c.sideA)) << c.sideB;
        for (const auto* id : {c.sideA, c.sideB})
        {
            EXPECT_EQ(log.begins[id], 1) << id;
            EXPECT_EQ(log.ends[id], 1) << id;
        }
        // A mirrored gesture left open would still be counted here after the release.
        EXPECT_EQ(editor.getLinkedSides().numMirroredGestures(), 0);
    }
}

TEST_F(EditorInteractionTest, DragWithoutControlMovesOneSideOnly)
{
    hostSets("eqLink", 0.0f);
    GestureLog log(fixture.processor);
    auto& knob = editor.getSide(1).highGain;
    press(knob);
    // Two dB is a drag of about 41.7 pixels. The check allows slightly more than 0.05 dB either
    // way.
    dragUp(knob, 2.0f * pixelsPerGainDb);
    release(knob);
    EXPECT_NEAR(value("bHighGain"), 2.0f, 0.051f);
    EXPECT_FLOAT_EQ(value("aHighGain"), 0.0f);
    EXPECT_EQ(log.begins["aHighGain"], 0);
}

// Unlike the gains, a mirrored frequency moves just the other knob during the drag, and its
// parameter is written on release. Control must still be held at that moment for the write to
// happen.
TEST_F(EditorInteractionTest, ControlDragOfAFrequencyFollowsOnScreenAndCommitsAtTheEnd)
{
    hostSets("eqLink", 0.0f);
    auto& dragged = editor.getSide(1).highFreq;
    auto& follower = editor.getSide(0).highFreq;
    const auto start = value("aHighFreq");

    pointer->control = true;
    press(dragged);
    dragUp(dragged, 80.0f);
    EXPECT_NE(follower.getValue(), start);
    EXPECT_DOUBLE_EQ(follower.getValue(), dragged.getValue()) << "follows on screen at once";
    EXPECT_FLOAT_EQ(value("aHighFreq"), start) << "written only when the drag ends";
    release(dragged);
    // The knob holds a double and the parameter a float, hence the cast before comparing.
    EXPECT_FLOAT_EQ(value("aHighFreq"), (float)follower.getValue());

    // Control let go before the release: the follower goes back to its own parameter.
    const auto committed = value("aHighFreq");
    press(dragged);
    dragUp(dragged, -120.0f);
    // Let go after the last move but before the release, so the follower has already moved on
    // screen and has to be put back.
    pointer->control = false;
    release(dragged);
    EXPECT_FLOAT_EQ(value("aHighFreq"), committed);
    EXPECT_DOUBLE_EQ(follower.getValue(), committed);
}

// The two gains differ, so the knob's reading tells which parameter it is bound to: -2 is b, 3 is
// a.
TEST_F(EditorInteractionTest, LinkChangeDuringADragIsAppliedAfterIt)
{
    hostSets("eqLink", 0.0f);
    hostSets("aLowGain", 3.0f);
    hostSets("bLowGain", -2.0f);
    auto& knob = editor.getSide(1).lowGain;
    press(knob);
    // hostSets pumps messages, so the editor has had its chance to see the new link state while
    // the knob is still held.
    hostSets("eqLink", 1.0f);
    EXPECT_DOUBLE_EQ(knob.getValue(), -2.0) << "still bound to bLowGain mid-drag";
    release(knob);
    velq::test::pumpMessages(60);
    EXPECT_DOUBLE_EQ(knob.getValue(), 3.0);
    // Rebinding must not write the a value shown by the knob into the parameter it has just left.
    EXPECT_FLOAT_EQ(value("bLowGain"), -2.0f);
}

// Raising the input lowers each trim by the same number of dB. Up 3 dB, the trims go from -2 to -5
// and from 1 to -2.
TEST_F(EditorInteractionTest, InputControlDragCompensatesTheOutputTrims)
{
    hostSets("satLink", 0.0f);
    hostSets("aOutputTrim", -2.0f);
    hostSets("bOutputTrim", 1.0f);
    GestureLog log(fixture.processor);
    auto& input = *dynamic_cast<juce::Slider*>(editor.findControl("inputTrim"));

    pointer->control = true;
    press(input);
    dragUp(input, 3.0f * pixelsPerInputDb);
    EXPECT_NEAR(value("inputTrim"), 3.0f, 1e-4f);
    EXPECT_NEAR(value("aOutputTrim"), -5.0f, 1e-4f);
    EXPECT_NEAR(value("bOutputTrim"), -2.0f, 1e-4f);

    pointer->control = false; // frozen while Control is up
    dragUp(input, 5.0f * pixelsPerInputDb);
    // The input is now 5 dB up, yet the trim keeps the -5 it had when Control was let go;
    // following on would have given -7.
    EXPECT_NEAR(value("aOutputTrim"), -5.0f, 1e-4f);
    pointer->control = true; // resumes from where the drag began: 4 dB up
    dragUp(input, 4.0f * pixelsPerInputDb);
    // The offset is taken from the press, not from the pause: -2 minus 4 is -6, and 1 minus 4 is
    // -3.
    EXPECT_NEAR(value("aOutputTrim"), -6.0f, 1e-4f);
    EXPECT_NEAR(value("bOutputTrim"), -3.0f, 1e-4f);
    release(input);
    // Letting go of Control midway must neither close a trim's gesture nor open a second one.
    for (const auto* id : {"aOutputTrim", "bOutputTrim"})
    {
        EXPECT_EQ(log.begins[id], 1) << id;
        EXPECT_EQ(log.ends[id], 1) << id;
    }

    // A trim at the end of its range stays there while the input moves on.
    hostSets("inputTrim", 0.0f);
    hostSets("aOutputTrim", -15.0f);
    // Control is still down from the drag above, so this press compensates from its first move.
    press(input);
    dragUp(input, 4.0f * pixelsPerInputDb);
    release(input);
    pointer->control = false;
    // Minus 15 less 4 dB would be -19, but the trim's range ends at -16.
    EXPECT_NEAR(value("aOutputTrim"), -16.0f, 1e-4f);
}

TEST_F(EditorInteractionTest, ControlDoubleClickOnTheInputZeroesBothTrims)
{
    hostSets("satLink", 0.0f);
    hostSets("inputTrim", 2.0f);
    hostSets("aOutputTrim", 3.0f);
    hostSets("bOutputTrim", -4.0f);
    auto& input = *dynamic_cast<juce::Slider*>(editor.findControl("inputTrim"));

    pointer->control = true;
    // A first full click comes before the press that carries a click count of 2, as in a real
    // double-click. The trims start away from zero so that the reset is visible.
    press(input);
    release(input);
    press(input, 2);
    const auto e = eventOn(input, {}, 2);
    input.mouseDoubleClick(e);
    editor.mouseDoubleClick(e);
    release(input);
    pointer->control = false;

    EXPECT_FLOAT_EQ(value("aOutputTrim"), 0.0f);
    EXPECT_FLOAT_EQ(value("bOutputTrim"), 0.0f);
    // The first remembered value is the input's and the other two are the trims. They must match
    // the state after the reset, not the 3 and -4 from before.
    const auto& trims = editor.getLinkedSides().getLastTrimValues();
    EXPECT_DOUBLE_EQ(trims[0], input.getValue());
    EXPECT_DOUBLE_EQ(trims[1], 0.0);
    EXPECT_DOUBLE_EQ(trims[2], 0.0);
}

TEST_F(EditorInteractionTest, HoverValueAndHelpBubblesOnTheRealEditor)
{
    auto& bubble = editor.getReadoutBubble();
    auto& knob = editor.getSide(0).drive;
    hostSets("aDrive", 4.5f);
    pointer->under = &knob;
    editor.mouseEnter(eventOn(knob, {}));
    // The hover clock is moved by hand, and pumping only lets the editor look at it. The bubble
    // must be absent at 299 and present at 300.
    pointer->now += 299;
    velq::test::pumpMessages(60);
    EXPECT_FALSE(bubble.isVisible());
    pointer->now += 1;
    velq::test::pumpMessages(60);
    ASSERT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.text, "4.5 dB");
    const auto anchor = velq::test::boundsInEditor(editor, knob).toFloat(); // width 865
    // The expected bounds come from the editor's own placement function, so this checks the
    // anchor, text width and area passed to it, not the geometry itself.
    EXPECT_EQ(bubble.getBounds(), velq::editor::readout::bubbleBounds(
                                      anchor, velq::editor::readout::bubbleWidthFor("4.5 dB"), true,
                                      editor.getTopBarArea()));

    auto& link = *editor.findControl("eqLink");
    editor.mouseExit(eventOn(knob, {}));
    pointer->under = &link;
    editor.mouseEnter(eventOn(link, {}));
    // Moving to another control hides the old value at once, before the new control's wait is
    // over.
    EXPECT_FALSE(bubble.isVisible());
    pointer->now += 700;
    velq::test::pumpMessages(60);
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.text, "Links the two EQ sides: R/S follows L/M. Turn off to edit one side.");

    // The saturation type selector names the character side "a" has.
    hostSets("aSatType", 1.0f);
    pointer->under = editor.findControl("satTypeButton");
    // No mouseEnter is sent this time, so pumping before the clock moves lets the editor notice
    // the new component while the clock still shows the old time.
    velq::test::pumpMessages(60);
    pointer->now += 700;
    velq::test::pumpMessages(60);
    EXPECT_EQ(bubble.text, "Transformer-inspired saturation with firmer edge and bite.");
}

TEST_F(EditorInteractionTest, DragReadoutFollowsTheKnobAndEndsWithTheDrag)
{
    auto& bubble = editor.getReadoutBubble();
    auto& knob = editor.getSide(1).mix;
    press(knob);
    dragUp(knob, -25.0f);
    velq::test::pumpMessages(40);
    ASSERT_TRUE(bubble.isVisible());
    // Compared with the knob's own text, so the bubble must follow whatever value the drag
    // reached.
    EXPECT_EQ(bubble.text, knob.getTextFromValue(knob.getValue()));
    EXPECT_TRUE(bubble.text.endsWith("%"));
    release(knob);
    velq::test::pumpMessages(40);
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_EQ(editsFinished, editsOpened) << "every edit the drag opened was closed";
}

TEST_F(EditorInteractionTest, MouseUpClosesTheEditOneMessageLater)
{
    auto& save = *editor.findControl("savePresetButton");
    const auto e = eventOn(save, {});
    editor.mouseDown(e);
    EXPECT_EQ(editsOpened, 1);
    editor.mouseUp(e);
    // The close is posted, not run inside mouseUp. A button's click is posted as well, so a change
    // it makes can still land inside the open edit.
    EXPECT_EQ(editsFinished, 0);
    velq::test::pumpMessages(30);
    EXPECT_EQ(editsFinished, 1);
}

TEST_F(EditorInteractionTest, UndoAfterAMirroredControlDragRestoresBothSidesInOneStep)
{
    hostSets("satLink", 0.0f);
    auto& drive = editor.getSide(0).drive;
    pointer->control = true;
    press(drive);
    dragUp(drive, 60.0f);
    release(drive);
    pointer->control = false;
    // Lets the posted close arrive, since the step count is read just below.
    velq::test::pumpMessages(60);
    ASSERT_GT(value("aDrive"), 0.0f);
    ASSERT_FLOAT_EQ(value("bDrive"), value("aDrive"));
    // A count of one covers both sides, and shows that the host's change of satLink was not
    // recorded.
    ASSERT_EQ(editor.getEditHistory().undoSteps(), 1u);

    ASSERT_TRUE(editor.keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)));
    // No messages are pumped after the key, so the parameters and the knob must be restored before
    // keyPressed returns.
    EXPECT_EQ(value("aDrive"), 0.0f);
    EXPECT_EQ(value("bDrive"), 0.0f);
    EXPECT_EQ(editor.getSide(1).drive.getValue(), 0.0);
    EXPECT_EQ(value("satLink"), 0.0f) << "the link change came from the host, not an edit";
}

TEST_F(EditorInteractionTest, UnlinkByTheButtonThenUndoRestoresTheLinkAndTheOldBValues)
{
    hostSets("aLowGain", 2.5f);
    hostSets("bLowGain", -4.0f);
    hostSets("bHighFreq", 1.0f);
    auto& link = dynamic_cast<juce::Button&>(*editor.findControl("eqLink"));
    const auto e = eventOn(link, {});
    editor.mouseDown(e); // the press opens the edit before the toggle turns the link off
    link.triggerClick();
    velq::test::pumpMessages(30);
    // Sent after the pumped click, so the link change and the copied values fall inside the edit
    // opened by the press.
    editor.mouseUp(e);
    velq::test::pumpMessages(60);
    ASSERT_FLOAT_EQ(value("eqLink"), 0.0f);
    ASSERT_FLOAT_EQ(value("bLowGain"), 2.5f);

    ASSERT_TRUE(editor.undoLastPluginEdit());
    velq::test::pumpMessages(60);
    EXPECT_FLOAT_EQ(value("eqLink"), 1.0f);
    // Unlinking had overwritten this with 2.5. Undo has to bring back the hidden value along with
    // the link, without the copy running again.
    EXPECT_FLOAT_EQ(value("bLowGain"), -4.0f);
    EXPECT_FLOAT_EQ(value("bHighFreq"), 1.0f);
    EXPECT_FLOAT_EQ(value("aLowGain"), 2.5f);
    EXPECT_DOUBLE_EQ(editor.getSide(1).lowGain.getValue(), 2.5) << "linked again: R/S shows L/M";
    EXPECT_FALSE(editor.undoLastPluginEdit()) << "the unlink was one step";
}

TEST_F(EditorInteractionTest, TabShowsFocusRingsAndTheNextPressHidesThem)
{
    auto& lookAndFeel = dynamic_cast<VelqHardwareLookAndFeel&>(editor.getLookAndFeel());
    // Returning false leaves the key unconsumed, so JUCE can still use it to move the focus.
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(lookAndFeel.showFocusOutlines);
    editor.mouseDown(eventOn(*editor.findControl("aboutButton"), {}));
    EXPECT_FALSE(lookAndFeel.showFocusOutlines);
}
} // namespace
