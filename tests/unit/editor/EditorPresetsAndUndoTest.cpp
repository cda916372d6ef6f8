/*
 * Checks which actions in the editor become undo steps and what undo and redo bring back. An edit
 * opens on a press and closes after the release, and what changes in between forms one step; click
 * and turn reproduce that sequence for buttons and knobs. Tests call open() themselves, so that
 * one of them can prepare the processor's state before the editor reads it. Parameters are then
 * compared before and after the undo and redo keys.
 */
#include "EditorTestSupport.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

using velq::test::getParameter;

namespace editor_presets_undo_test
{
// JUCE's command modifier is Command on macOS and Control elsewhere, so one key definition works
// on each platform.
const juce::KeyPress undoKey('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress
    redoKey('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

class EditorPresetsAndUndo : public ::testing::Test
{
protected:
    velq::test::EditorFixture fixture;
    // Null until open() runs, so click and turn must not be called before it.
    VelqAudioProcessorEditor* editor = nullptr;

    void open() { editor = &fixture.open(); }
    float value(const char* id) { return getParameter(fixture.processor, id); }

    /** A press and release on a button as the editor hears them, with the button's own
        reaction to the release and the deferred close of the edit delivered. The preset
        button's menu needs a display, so that button is only pressed. */
    void click(juce::Button& button, bool triggersButton = true)
    {
        const juce::Point<float> centre{4.0f, 4.0f};
        editor->mouseDown(velq::test::mouseEventOn(button, centre, centre));
        if (triggersButton)
            button.triggerClick();
        // The click is already in the message queue when the release posts the close. Pumping then
        // delivers the button's change first, and it falls inside the edit.
        editor->mouseUp(velq::test::mouseEventOn(button, centre, centre));
        velq::test::pumpMessages(50);
    }

    /** A knob turned from the editor: the drag opens and closes the edit. */
    void turn(juce::Slider& knob, double newValue)
    {
        const juce::Point<float> centre{10.0f, 10.0f};
        const auto press = velq::test::mouseEventOn(knob, centre, centre);
        knob.mouseDown(press);
        // Synchronous notification carries the value to the parameter before mouseUp ends the
        // drag; a later one could miss the edit.
        knob.setValue(newValue, juce::sendNotificationSync);
        knob.mouseUp(press);
    }
};
} // namespace editor_presets_undo_test

using namespace editor_presets_undo_test;

TEST_F(EditorPresetsAndUndo, AMenuPickIsOneUndoStepLikeStepping)
{
    open();
    // Opened and closed by hand so that two parameter changes form one earlier step, which undoing
    // the preset must leave in place.
    editor->getEditHistory().openEdit(); // an earlier edit
    fixture.setParameter("aLowGain", 2.0f);
    fixture.setParameter("bMix", 60.0f);
    editor->finishUndoableEdit();

    // The press on the preset button closes before the menu answers.
    click(*velq::test::findButton(*editor, "Default"), false);
    // Menu ids are one above the preset index: 3 here and loadPreset(2) in the next test both give
    // Cream Glue. That keeps 0 free to mean that nothing was picked.
    editor->presetMenuItemChosen(3); // "Cream Glue"
    EXPECT_EQ(editor->getPresetButtonText(), "Cream Glue");
    EXPECT_NEAR(value("aDrive"), 6.8f, 1.0e-4f);

    ASSERT_TRUE(editor->keyPressed(undoKey));
    EXPECT_EQ(value("aDrive"), 0.0f);
    EXPECT_NEAR(value("bMix"), 60.0f, 1.0e-4f) << "the edit before the pick survives";
    EXPECT_NEAR(value("aLowGain"), 2.0f, 1.0e-4f);
    EXPECT_EQ(editor->getPresetButtonText(), "Cream Glue") << "undo keeps the selection";

    ASSERT_TRUE(editor->keyPressed(redoKey));
    EXPECT_NEAR(value("aDrive"), 6.8f, 1.0e-4f);

    editor->presetMenuItemChosen(0); // dismissed
    // One undo and one redo bring the history back to two steps, the hand-made edit and the pick;
    // dismissing the menu adds none.
    EXPECT_EQ(editor->getEditHistory().undoSteps(), 2u);
}

TEST_F(EditorPresetsAndUndo, NextIsOneUndoStepAndLeavesOversamplingAndBypassAlone)
{
    // Set before the editor opens, so the button can show the stored name. The drive staying at 0
    // proves that the name alone loads no values.
    fixture.processor.apvts.state.setProperty("selectedPresetKey", "factory:Saturation/Cream Glue",
                                              nullptr);
    open();
    EXPECT_EQ(editor->getPresetButtonText(), "Cream Glue");
    EXPECT_EQ(value("aDrive"), 0.0f) << "opening the editor loads nothing";
    ASSERT_TRUE(editor->loadPreset(2));
    // Changed after the preset was loaded, so a step or an undo that resets either of them would
    // show at the end.
    fixture.setParameter("osRealtime", 3.0f);
    fixture.setParameter("bypass", 1.0f);

    click(*velq::test::findButton(*editor, ">"));
    EXPECT_EQ(editor->getPresetButtonText(), "Grit Console Push");
    EXPECT_NEAR(value("aDrive"), 8.8f, 1.0e-4f);
    EXPECT_EQ(value("vintage"), 0.0f);

    ASSERT_TRUE(editor->undoLastPluginEdit());
    // Undo returns to the values of the preset loaded before the step, not to the parameters'
    // starting values.
    EXPECT_NEAR(value("aDrive"), 6.8f, 1.0e-4f);
    EXPECT_NEAR(value("aMix"), 74.4f, 1.0e-4f);
    EXPECT_EQ(value("vintage"), 1.0f);
    EXPECT_EQ(value("aSatType"), 0.0f);
    EXPECT_EQ(value("osRealtime"), 3.0f);
    EXPECT_EQ(value("bypass"), 1.0f);
}

TEST_F(EditorPresetsAndUndo, KnobTurnsAndTheTypeSelectorAreUndoneAndRedoneByKey)
{
    open();
    auto& side = editor->getSide(0);
    turn(side.drive, 7.0);
    click(*velq::test::findButton(*editor, "sat type"));
    // One click sets the type on both sides, and the single undo below has to revert both.
    EXPECT_EQ(value("aSatType"), 1.0f);
    EXPECT_EQ(value("bSatType"), 1.0f);

    ASSERT_TRUE(editor->keyPressed(undoKey));
    EXPECT_EQ(value("aSatType"), 0.0f);
    EXPECT_EQ(value("bSatType"), 0.0f);
    EXPECT_NEAR(value("aDrive"), 7.0f, 1.0e-4f);
    EXPECT_NEAR(side.drive.getValue(), 7.0, 1.0e-4) << "the knob follows the restore";
    ASSERT_TRUE(editor->keyPressed(undoKey));
    EXPECT_EQ(value("aDrive"), 0.0f);
    // False means the key was not used. The same holds for the third redo below, after two steps
    // have been redone.
    EXPECT_FALSE(editor->keyPressed(undoKey)) << "nothing left: the host gets the key";

    ASSERT_TRUE(editor->keyPressed(redoKey));
    ASSERT_TRUE(editor->keyPressed(redoKey));
    EXPECT_EQ(value("aSatType"), 1.0f);
    EXPECT_FALSE(editor->keyPressed(redoKey));

    // A click that changes only a workflow parameter records nothing.
    const auto steps = editor->getEditHistory().undoSteps();
    click(*velq::test::findButton(*editor, "bypass"));
    EXPECT_EQ(editor->getEditHistory().undoSteps(), steps);
}
