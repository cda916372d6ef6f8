/*
 * Opens the real editor on a real processor and checks that controls, parameters and display
 * agree. Parameter changes reach the controls through bindings, while the dimming of the rack is
 * only brought up to date by a display frame. Clicks and preset changes made from outside arrive
 * through the message loop, so those tests pump messages before they look. One further test opens
 * and closes editors while a second thread writes parameters.
 */
#include "EditorTestSupport.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"
#include "widgets/StyleFlags.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A component without this property gives an empty string, so missing help text shows up as a
// failed comparison rather than a crash.
juce::String helpOf(juce::Component* c)
{
    return c->getProperties()["velqHelpText"].toString();
}
} // namespace

TEST(EditorControls, TopBarAndSwitchInventory)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    struct Case
    {
        const char* text;
        bool flatBar, dropdown;
        const char* help;
    };
    const Case cases[]{{"<", true, false, "Loads the previous preset."},
                       {">", true, false, "Loads the next preset."},
                       {"save", true, false, "Saves the current settings as a user preset."},
                       {"about", true, false, "Version and credits."},
                       {"bypass", true, false, "Bypasses the whole plugin."},
                       {"autogain", true, false,
                        "Compensates saturation drive level so changes are easier to compare."},
                       {"vint.", false, false, "Gently rounds the top end after saturation."}};
    for (const auto& c : cases)
    {
        auto* control = velq::test::findButton(editor, c.text);
        ASSERT_NE(control, nullptr) << c.text;
        EXPECT_EQ(velq::ui::flags::hasFlag(*control, velq::ui::flags::flatBar), c.flatBar)
            << c.text;
        EXPECT_EQ(velq::ui::flags::hasFlag(*control, velq::ui::flags::dropdown), c.dropdown);
        EXPECT_EQ(helpOf(control), c.help) << c.text;
    }
    // With no preset chosen, the button carries the name of the default preset, which is why it
    // can be found by that text.
    auto* presetButton = velq::test::findButton(editor, "Default");
    ASSERT_NE(presetButton, nullptr);
    EXPECT_TRUE(velq::ui::flags::hasFlag(*presetButton, velq::ui::flags::dropdown));

    auto* satType = velq::test::findButton(editor, "sat type");
    ASSERT_NE(satType, nullptr);
    EXPECT_EQ(satType->getParentComponent(), &editor.getRack());
    EXPECT_TRUE(velq::ui::flags::hasFlag(*satType, velq::ui::flags::satTypeSelector));
}

TEST(EditorControls, MusicalParametersLeaveOutTheWorkflowOnes)
{
    velq::test::EditorFixture fixture;
    const auto& ids = fixture.open().getMusicalParameterIds();
    // The count and the loop belong together: the loop alone would also pass on an empty list.
    EXPECT_EQ(ids.size(), 23);
    for (const auto& workflow : velq::workflowParameterIds())
        EXPECT_FALSE(ids.contains(workflow)) << workflow;
}

TEST(EditorControls, KnobTextsAndDoubleClickValues)
{
    velq::test::EditorFixture fixture;
    auto& side = fixture.open().getSide(1);
    EXPECT_EQ(side.lowGain.textFromValueFunction(-3.0), juce::String("-3.0 dB"));
    EXPECT_EQ(side.mix.textFromValueFunction(100.0), juce::String("100.0%"));
    EXPECT_EQ(side.drive.textFromValueFunction(2.5), juce::String("2.5 dB"));
    // Frequency knobs hold positions, not hertz: position 3 reads 116, and 2.5 rounds up to the
    // same label.
    EXPECT_EQ(side.lowFreq.textFromValueFunction(3.0), juce::String("116"));
    EXPECT_EQ(side.lowFreq.textFromValueFunction(2.5),
              juce::String("116")); // halves away from zero
    // Positions beyond the ends must still give a label: -4 reads 74 here, and 99 reads 18k on the
    // high knob.
    EXPECT_EQ(side.lowFreq.textFromValueFunction(-4.0), juce::String("74"));
    EXPECT_EQ(side.highFreq.textFromValueFunction(99.0), juce::String("18k"));

    EXPECT_DOUBLE_EQ(side.mix.getDoubleClickReturnValue(), 100.0);
    EXPECT_DOUBLE_EQ(side.lowGain.getDoubleClickReturnValue(), 0.0);
    EXPECT_FALSE(side.lowFreq.isDoubleClickReturnEnabled());
    EXPECT_EQ(side.lowFreq.getMaximum(), 7.0);
    EXPECT_EQ(side.lowFreq.getInterval(), 1.0);
    EXPECT_EQ(side.lowFreq.getParentComponent(), side.mix.getParentComponent());
}

TEST(EditorControls, BindingsFollowParametersBothWays)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    fixture.setParameter("aLowGain", 4.5f); // linked by default: both rows show side "a"
    EXPECT_DOUBLE_EQ(editor.getSide(0).lowGain.getValue(), 4.5);
    EXPECT_DOUBLE_EQ(editor.getSide(1).lowGain.getValue(), 4.5);

    fixture.setParameter("eqMode", 1.0f);
    // The button found by its text is one half of the switch; the switch itself is its parent.
    auto* eqSwitch =
        dynamic_cast<VelqSwitch*>(velq::test::findButton(editor, "m/s")->getParentComponent());
    ASSERT_NE(eqSwitch, nullptr);
    EXPECT_EQ(eqSwitch->getSelected(), 1);
    // Calls the handler directly in place of a click. The parameter must take the value, and the
    // switch must then show it.
    eqSwitch->onSelectionChange(0);
    EXPECT_EQ(fixture.processor.apvts.getRawParameterValue("eqMode")->load(), 0.0f);
    EXPECT_EQ(eqSwitch->getSelected(), 0);
    EXPECT_EQ(eqSwitch->getHalf(1).getTitle(), "EQ mid/side");
}

TEST(EditorControls, SaturationTypeSelectorSwitchesBothSides)
{
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    // With the link off each side has to be written for itself, so the checks on both parameters
    // mean something.
    fixture.setParameter("satLink", 0.0f);
    auto* selector = dynamic_cast<juce::Button*>(velq::test::findButton(editor, "sat type"));
    ASSERT_NE(selector, nullptr);
    const auto type = [&](const char* id)
    { return fixture.processor.apvts.getRawParameterValue(id)->load(); };

    selector->triggerClick();
    // triggerClick only posts a message; without pumping, the click would not have happened yet.
    velq::test::pumpMessages(30);
    EXPECT_EQ(type("aSatType"), 1.0f);
    EXPECT_EQ(type("bSatType"), 1.0f);
    EXPECT_TRUE(selector->getToggleState());

    fixture.setParameter("bSatType", 0.0f); // sides differ: the selector follows side "a"
    // Side "a" is at 1 and "b" at 0, so both must go to 0. Toggling each side by itself would
    // leave "b" at 1.
    selector->triggerClick();
    velq::test::pumpMessages(30);
    EXPECT_EQ(type("aSatType"), 0.0f);
    EXPECT_EQ(type("bSatType"), 0.0f);
    EXPECT_FALSE(selector->getToggleState());
}

TEST(EditorControls, BypassDimsTheRackOnTheNextFrame)
{
    velq::test::EditorFixture fixture;
    fixture.setParameter("bypass", 1.0f);
    auto& editor = fixture.open();
    EXPECT_TRUE(editor.getRack().isBypassed()); // taken over at construction

    fixture.setParameter("bypass", 0.0f);
    // The editor reports the new value at once, but the rack keeps its old look until
    // onDisplayFrame passes it on.
    EXPECT_FALSE(editor.isBypassedForDisplay());
    EXPECT_TRUE(editor.getRack().isBypassed());
    editor.onDisplayFrame();
    EXPECT_FALSE(editor.getRack().isBypassed());
}

TEST(EditorControls, HostBypassDimsTheRackAndLeavesTheBypassButtonAlone)
{
    // In LV2 hosts the host's bypass is not VELQ's "bypass": the rack shows what is heard,
    // the button shows VELQ's own switch, which still works on its own.
    auto processor = velq::test::makeAsLv2();
    // Declared after the processor it refers to, so it is destroyed first.
    VelqAudioProcessorEditor editor(*processor);
    auto* button = dynamic_cast<juce::Button*>(editor.findControl("bypass"));
    ASSERT_NE(button, nullptr);

    const auto block = velq::test::makeNoise(64, 0.1f);
    // The last argument runs this block with the host's bypass on; the call further down leaves it
    // out and so ends the bypass.
    velq::test::process(*processor, block, 64, true);
    editor.onDisplayFrame();
    EXPECT_TRUE(editor.getRack().isBypassed());
    EXPECT_FALSE(button->getToggleState());

    velq::test::process(*processor, block, 64);
    editor.onDisplayFrame();
    EXPECT_FALSE(editor.getRack().isBypassed());
}

TEST(EditorControls, PresetButtonFollowsAPresetPickedInTheHost)
{
    // A preset from the host's own menu sets "selectedPresetKey" behind the editor's back.
    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    ASSERT_EQ(editor.getPresetButtonText(), "Default");
    fixture.processor.apvts.state.setProperty("selectedPresetKey", "factory:Master/Wide Air MS",
                                              nullptr);
    // The change arrives through the message loop at no fixed time, so this polls for up to 2
    // seconds and stops as soon as the text matches.
    for (int waited = 0; waited < 2000 && editor.getPresetButtonText() != "Wide Air MS";
         waited += 20)
        velq::test::pumpMessages(20);
    EXPECT_EQ(editor.getPresetButtonText(), "Wide Air MS");
}

// There are no values to compare: the test passes if editors can come and go on this thread
// without a crash or hang while the other thread keeps writing.
TEST(EditorThreads, ManyEditorsWhileTheHostAutomates)
{
    VelqAudioProcessor processor;
    std::atomic<bool> running{true};
    std::thread host(
        [&]
        {
            auto* drive = processor.apvts.getParameter("aDrive");
            auto* bypass = processor.apvts.getParameter("bypass");
            auto* mode = processor.apvts.getParameter("eqMode");
            for (int i = 0; running.load(); ++i)
            {
                drive->setValueNotifyingHost((float)(i % 100) / 100.0f);
                bypass->setValueNotifyingHost((float)(i % 2));
                // Changes every third pass while bypass flips on each one, so the two switches
                // meet in different combinations.
                mode->setValueNotifyingHost((float)((i / 3) % 2));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });

    for (int round = 0; round < 20; ++round)
    {
        auto editor = std::make_unique<VelqAudioProcessorEditor>(processor);
        // Widths run from 649 to 1599, so every round lays the editor out at another size.
        editor->setSize(649 + round * 50, 700);
        editor->onDisplayFrame();
        // Rounds 0, 3, 6 and so on destroy the editor with its about panel still open.
        if (round % 3 == 0)
            editor->openAboutPanel();
        velq::test::pumpMessages(20);
        editor.reset();
        velq::test::pumpMessages(5); // pending async updates must not reach a dead editor
    }
    running.store(false);
    // The thread uses the processor and running by reference, so it must end before they go out of
    // scope; destroying a thread that is still joinable would also terminate the program.
    host.join();
    velq::test::pumpMessages(20);
    SUCCEED();
}

TEST(EditorControls, PresetButtonShowsTheSelectedPreset)
{
    struct Case
    {
        // A function rather than a fixed string, because the key at index 3 is known only once a
        // preset manager exists.
        std::function<juce::String(VelqPresetManager&)> key;
        int expectedIndex;
    };
    const Case cases[]{
        {[](VelqPresetManager&) { return juce::String(); }, 0},
        {[](VelqPresetManager& m) { return m.getPresetKey(3); }, 3},
        {[](VelqPresetManager&) { return juce::String("user:/gone.velqpreset"); }, 0}};
    for (const auto& c : cases)
    {
        velq::test::EditorFixture fixture;
        VelqPresetManager presets(fixture.processor.apvts);
        // Guards the use of index 3 below.
        ASSERT_GT(presets.getPresets().size(), 3);
        const auto key = c.key(presets);
        // Set before the editor opens, so this checks the text taken over at construction, without
        // any message pumping. An empty key and one that matches no preset both fall back to index
        // 0.
        fixture.processor.apvts.state.setProperty("selectedPresetKey", key, nullptr);
        auto& editor = fixture.open();
        const auto expected = presets.getPresets()[c.expectedIndex].name;
        EXPECT_EQ(editor.getPresetButtonText(), expected) << key;
        EXPECT_EQ(fixture.stored("selectedPresetKey").toString(), key); // a stale key is kept
    }
}
