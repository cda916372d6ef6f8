/*
 * Records edits on a real processor and checks what undo and redo write back, both in the
 * parameter values and in the calls a host receives. An edit is opened, parameters are set, and
 * the edit is finished; a step is recorded only if the captured musical state has changed in
 * between. Undo and redo then move through these steps, and a listener attached to the processor
 * counts gestures and value changes during a restore.
 */
#include "editor/EditHistory.h"
#include "processor/ParameterLayout.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using velq::editor::EditHistory;
using velq::test::getParameter;
using velq::test::setParameter;

namespace edit_history_test
{
/** What the host sees: per parameter, its gesture begins, ends and value changes, and
    whether every change arrived inside a gesture. */
class HostView : public juce::AudioProcessorListener
{
public:
    // Listens from construction to destruction, so the processor must outlive this object, and
    // changes made before it exists are not counted.
    explicit HostView(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostView() override { processor.removeListener(this); }

    struct Counts
    {
        int begins = 0, changes = 0, ends = 0;
        bool changedOutsideGesture = false;
    };
    // An entry appears with the first callback for a parameter, so the size of the map is the
    // number of parameters the host heard about.
    std::map<std::string, Counts> seen;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        auto& counts = seen[idOf(index)];
        ++counts.changes;
        // Equal counts mean that no gesture is open: 1 begin and 0 ends is inside, 1 and 1 is
        // outside. The flag is or-ed, so one stray change stays visible to the end.
        counts.changedOutsideGesture |= counts.begins == counts.ends;
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++seen[idOf(index)].begins;
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        ++seen[idOf(index)].ends;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    std::string idOf(int index) const
    {
        auto* p =
            dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index]);
        return p != nullptr ? p->paramID.toStdString() : std::to_string(index);
    }
    juce::AudioProcessor& processor;
};

class EditHistoryTest : public ::testing::Test
{
protected:
    VelqAudioProcessor processor;
    // Must be declared after processor: it is initialised from processor.apvts, and members are
    // built in order and destroyed in reverse.
    EditHistory history{processor.apvts, velq::parameterIdsWhere(false)};

    /** One recorded edit, as a press and release in the editor would make it. */
    void edit(const char* id, float value)
    {
        history.openEdit();
        setParameter(processor, id, value);
        history.finishUndoableEdit();
    }
    float value(const char* id) { return getParameter(processor, id); }
};
} // namespace edit_history_test

using namespace edit_history_test;

TEST_F(EditHistoryTest, CapturesTheMusicalParametersOnlyInTheProcessorsOrder)
{
    const auto state = history.capturePluginEditState();
    ASSERT_EQ(state.size(), 23u);
    EXPECT_EQ(state.front().first, "eqMode");
    EXPECT_EQ(state[2].first, "inputTrim"); // after "satMode", the oversampling choices left out
    EXPECT_EQ(state.back().first, "bOutputTrim");
    for (const auto& [id, value] : state)
        EXPECT_FALSE(id == "osRealtime" || id == "osRender" || id == "eqBypass" ||
                     id == "satBypass" || id == "bypass")
            << id;
    // The state holds normalised values: 0.25 set through the host call is captured as 0.25, not
    // converted to the parameter's own range.
    auto* drive = processor.apvts.getParameter("bDrive");
    drive->setValueNotifyingHost(0.25f);
    const auto after = history.capturePluginEditState();
    EXPECT_EQ(after[19].first, "bDrive");
    EXPECT_FLOAT_EQ(after[19].second, 0.25f);
}

TEST_F(EditHistoryTest, SixtyFiveEditsKeepTheLastSixtyFour)
{
    // The values run from 0.2 to 13.0 in steps of 0.2, so the value left after a walk shows which
    // steps survived.
    for (int i = 1; i <= 65; ++i)
        edit("aDrive", 0.2f * (float)i);
    EXPECT_EQ(history.undoSteps(), 64u);

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(history.undoLastPluginEdit()) << i;
    EXPECT_FALSE(history.undoLastPluginEdit());
    // The first edit's starting point (the default 0) is gone; its result stays.
    EXPECT_NEAR(value("aDrive"), 0.2f, 1.0e-4f);

    // Redo walks all the way forward again, past the limit of the undo side.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(history.redoLastPluginEdit()) << i;
    EXPECT_NEAR(value("aDrive"), 13.0f, 1.0e-4f);
}

TEST_F(EditHistoryTest, UndoRedoAndANewEditClearingRedo)
{
    edit("aLowGain", 3.0f);
    edit("bMix", 40.0f);

    ASSERT_TRUE(history.undoLastPluginEdit());
    EXPECT_NEAR(value("bMix"), 100.0f, 1.0e-4f);
    EXPECT_NEAR(value("aLowGain"), 3.0f, 1.0e-4f);
    ASSERT_TRUE(history.redoLastPluginEdit());
    EXPECT_NEAR(value("bMix"), 40.0f, 1.0e-4f);

    // Takes bMix back to 100 and leaves its change to 40 as a redo step. The following edit must
    // drop that step, or redo could still bring the 40 back.
    ASSERT_TRUE(history.undoLastPluginEdit());
    edit("vintage", 1.0f);
    EXPECT_EQ(history.redoSteps(), 0u);
    EXPECT_FALSE(history.redoLastPluginEdit());
    EXPECT_NEAR(value("bMix"), 100.0f, 1.0e-4f);
}

TEST(EditHistoryStates, AreEqualWithinOneHundredThousandthPositionByPosition)
{
    using State = velq::editor::EditState;
    const State base{{"aDrive", 0.5f}, {"bDrive", 0.25f}};
    struct Case
    {
        State other;
        bool equal;
    };
    // The near-equal row stays inside the tolerance on both values: 0.500009 is 9e-6 away, and
    // 0.24999 stored as a float is about 9.9987e-6 below 0.25. The next row is 2e-5 away and
    // fails.
    const Case cases[]{
        {{{"aDrive", 0.5f}, {"bDrive", 0.25f}}, true},
        {{{"aDrive", 0.500009f}, {"bDrive", 0.24999f}}, true},
        {{{"aDrive", 0.50002f}, {"bDrive", 0.25f}}, false},
        {{{"bDrive", 0.25f}, {"aDrive", 0.5f}}, false}, // same pairs, other order
        {{{"aDrive", 0.5f}}, false},
        {{{"aDrive", 0.5f}, {"bMix", 0.25f}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditHistory::statesEqual(base, c.other), c.equal);
}

TEST_F(EditHistoryTest, EditsThatChangeNothingMusicalAreNotRecorded)
{
    edit("aDrive", 0.0f); // back to where it was
    // This parameter and the next are left out of the captured state, so the states before and
    // after are equal although the values did change.
    edit("bypass", 1.0f);
    edit("osRealtime", 2.0f);
    EXPECT_EQ(history.undoSteps(), 0u);

    // Nested presses join the open edit; finishing twice records once.
    history.openEdit();
    setParameter(processor, "aDrive", 5.0f);
    // aDrive has already moved at this point. Taking a new starting state here would lose its old
    // value, and undo could not bring it back.
    history.openEdit();
    setParameter(processor, "bDrive", 5.0f);
    history.finishUndoableEdit();
    history.finishUndoableEdit();
    EXPECT_EQ(history.undoSteps(), 1u);
}

TEST_F(EditHistoryTest, OneStepRestoresEverythingTheEditChanged)
{
    // A mirrored drag writes both sides inside one edit.
    history.openEdit();
    setParameter(processor, "aDrive", 9.0f);
    setParameter(processor, "bDrive", 9.0f);
    setParameter(processor, "eqLink", 0.0f);
    history.finishUndoableEdit();

    ASSERT_TRUE(history.undoLastPluginEdit());
    EXPECT_EQ(value("aDrive"), 0.0f);
    EXPECT_EQ(value("bDrive"), 0.0f);
    // eqLink starts at 1, so a restore that merely wrote zeros would fail here.
    EXPECT_EQ(value("eqLink"), 1.0f);
}

TEST_F(EditHistoryTest, RestoreWritesOnlyWhatDiffersAsCompleteGesturesAndKeepsWorkflow)
{
    edit("aHighGain", -4.0f);
    setParameter(processor, "bypass", 1.0f); // not an edit of the history
    setParameter(processor, "osRender", 3.0f);

    int starting = 0, finished = 0;
    history.onRestoreStarting = [&]
    {
        ++starting;
        EXPECT_TRUE(history.isRestoring());
        history.openEdit(); // a press handler reached during a restore opens nothing
    };
    history.onRestoreFinished = [&] { ++finished; };

    // Attached only now, so that the counts cover the undo alone and not the edit and the two
    // workflow changes above.
    HostView host(processor);
    ASSERT_TRUE(history.undoLastPluginEdit());
    EXPECT_EQ(starting, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(history.isRestoring());
    // Would be true if the openEdit call in onRestoreStarting had taken effect.
    EXPECT_FALSE(history.isEditPending());

    // The other captured parameters already hold their old values, so writing them again would
    // show up as further entries.
    ASSERT_EQ(host.seen.size(), 1u);
    const auto& counts = host.seen["aHighGain"];
    EXPECT_EQ(counts.begins, 1);
    EXPECT_EQ(counts.ends, 1);
    EXPECT_GE(counts.changes, 1);
    EXPECT_FALSE(counts.changedOutsideGesture);
    EXPECT_EQ(value("bypass"), 1.0f);
    EXPECT_EQ(value("osRender"), 3.0f);
}

TEST_F(EditHistoryTest, KeysUndoAndRedoAndLeaveTheRestToTheHost)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    // In JUCE, commandModifier is Cmd on macOS and Ctrl elsewhere, so this key and undoCtrl differ
    // only on macOS.
    const KeyPress undo('z', ModifierKeys::commandModifier, 0);
    const KeyPress undoCtrl('z', ModifierKeys::ctrlModifier, 0);
    const KeyPress redo('Z', ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0);
    const KeyPress plainZ('z', ModifierKeys::noModifiers, 0);
    const KeyPress ctrlY('y', ModifierKeys::ctrlModifier, 0);

    // Nothing to undo or redo: the keys stay the host's.
    EXPECT_FALSE(history.handleKeyPress(undo));
    EXPECT_FALSE(history.handleKeyPress(redo));

    edit("aMix", 20.0f);
    edit("aMix", 30.0f);
    EXPECT_FALSE(history.handleKeyPress(plainZ));
    EXPECT_FALSE(history.handleKeyPress(ctrlY));
    EXPECT_TRUE(history.handleKeyPress(undo));
    EXPECT_TRUE(history.handleKeyPress(undoCtrl));
    // Two undos lead from 30 over 20 to the default 100; the redo below goes one step forward, to
    // 20.
    EXPECT_NEAR(value("aMix"), 100.0f, 1.0e-4f);
    EXPECT_TRUE(history.handleKeyPress(redo));
    EXPECT_NEAR(value("aMix"), 20.0f, 1.0e-4f);
}
