#pragma once

#include "diagnostics/FrameLog.h"
#include "editor/EditHistory.h"
#include "editor/EmbeddedWindowSizeHints.h"
#include "editor/LinkGroup.h"
#include "editor/LinkedSides.h"
#include "editor/PointerProbe.h"
#include "editor/PresetBrowser.h"
#include "editor/ReadoutController.h"
#include "editor/SideControls.h"
#include "editor/UndoableEditHooks.h"
#include "editor/VelqScreenFitConstrainer.h"
#include "presets/VelqPresetManager.h"
#include "presets/WorkflowParameters.h"
#include "processor/VelqAudioProcessor.h"
#include "vu/NeedleClock.h"
#include "vu/OpaqueCover.h"
#include "vu/VelqVuMeter.h"
#include "widgets/VelqHardwareLookAndFeel.h"
#include "widgets/VelqReadoutBubble.h"
#include "widgets/VelqSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The plug-in's window: a hardware-rack face on a fixed design canvas, scaled to the
    window width. */
class VelqAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 private juce::Timer,
                                 private juce::Slider::Listener,
                                 private juce::KeyListener
{
public:
    explicit VelqAudioProcessorEditor(VelqAudioProcessor&);
    ~VelqAudioProcessorEditor() override;

    //==========================================================================
    /** The painted faceplate behind the knobs and meters; cached as an image. */
    class RackComponent : public juce::Component
    {
    public:
        explicit RackComponent(VelqAudioProcessorEditor& owner);

        void paint(juce::Graphics&) override;
        void paintOverChildren(juce::Graphics&) override;

        void setBypassed(bool shouldDim);
        bool isBypassed() const noexcept { return bypassed; }
        const juce::Image& getCachedFace() const noexcept { return cachedFace; }

    private:
        VelqAudioProcessorEditor* editor;
        bool bypassed = false;
        juce::Image cachedFace;
        int cachedWidth = 0, cachedHeight = 0;
        float cachedScale = 0.0f;
    };

    /** Credits card over the whole editor; any click or Escape closes it. */
    class AboutPanel : public juce::Component, public velq::vu::OpaqueCover
    {
    public:
        AboutPanel();

        std::function<void()> onDismiss;

        juce::Rectangle<int> cardBounds() const;

        void paint(juce::Graphics&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        bool keyPressed(const juce::KeyPress&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        Shape opaqueShape() const override;

    private:
        void dismiss();
    };

    /** The knobs of one side and their bindings (editor/SideControls.h). */
    using SideControls = velq::editor::SideControls;

    /** Tells the meters when a component that may cover their needles moves. */
    class NeedleCoverWatcher : public juce::ComponentListener
    {
    public:
        std::function<void()> onChange;

        void componentMovedOrResized(juce::Component&, bool, bool) override { notify(); }
        void componentBroughtToFront(juce::Component&) override { notify(); }
        void componentVisibilityChanged(juce::Component&) override { notify(); }

    private:
        void notify()
        {
            if (onChange)
                onChange();
        }
    };

    //==========================================================================
    void paint(juce::Graphics&) override;
    void resized() override;
    /** Switches, bubble and About panel above the knobs they sit next to. */
    void applyZOrder();
    bool keyPressed(const juce::KeyPress&) override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    /** One display frame: bypass dim, meter levels and needle presentation. */
    void onDisplayFrame();

    void openAboutPanel();
    void closeAboutPanel();

    /** Renders the faceplate artwork in rack coordinates. */
    void paintRack(juce::Graphics& g, int width, int height) const;

    //==========================================================================
    // Read access for tools and tests.
    RackComponent& getRack() noexcept { return rack; }
    AboutPanel& getAboutPanel() noexcept { return aboutPanel; }
    VelqVuMeter& getVuMeter(int channel) noexcept { return vuMeters[(size_t)(channel != 0)]; }
    SideControls& getSide(int side) noexcept { return sides[(size_t)(side != 0)]; }
    VelqReadoutBubble& getReadoutBubble() noexcept { return readoutBubble; }
    const juce::StringArray& getMusicalParameterIds() const noexcept { return musicalParameterIds; }
    juce::Rectangle<int> getTopBarArea() const noexcept { return topBarArea; }
    juce::String getPresetButtonText() const { return presetButton.getButtonText(); }
    /** The rack dims for VELQ's own bypass and for the host's (LV2); the bypass button
        shows VELQ's own switch only. */
    bool isBypassedForDisplay() const noexcept
    {
        return bypassedForDisplay || processor.isBypassedByHost();
    }
    bool hasFrameLog() const noexcept { return frameLog != nullptr; }
    velq::editor::EditHistory& getEditHistory() noexcept { return editHistory; }

    //==========================================================================
    // Presets and undo: the top bar's handlers and the undo keys call these.
    bool loadPreset(int index);
    void selectRelativePreset(int step);
    void showPresetMenu();
    /** What the preset menu answers: 0 for dismissed, else the list index + 1. */
    void presetMenuItemChosen(int result);
    void saveUserPreset();
    velq::editor::EditState capturePluginEditState() const;
    void restorePluginEditState(const velq::editor::EditState& target);
    void finishUndoableEdit();
    bool undoLastPluginEdit();
    bool redoLastPluginEdit();

    /** The direct children that resized() places on the canvas, by their member names. */
    std::vector<std::pair<juce::String, juce::Component*>> namedCanvasChildren();

    /** The control bound to a parameter id ("aLowGain", "eqLink", "bSatType") or named by
        its member name ("presetButton", "satTypeButton"); nullptr when there is none. */
    juce::Component* findControl(const juce::String& idOrName);
    /** Shows in the bubble what resting the mouse on the control would show. */
    void showHoverReadoutFor(juce::Component& control);

    /** Where the undo history opens and closes edits (see UndoableEditHooks). */
    velq::editor::UndoableEditHooks& getUndoableEditHooks() noexcept { return undoableEdits; }
    /** Puts in another mouse, Control key and clock, for tests and tools; nullptr goes back
        to the desktop's. */
    void usePointerProbe(std::unique_ptr<velq::editor::PointerProbe> probe);
    velq::editor::LinkedSides& getLinkedSides() noexcept { return linkedSides; }

private:
    //==========================================================================
    void timerCallback() override;
    /** A preset picked in the host's own menu (or a restored state) sets "selectedPresetKey"
        behind the editor's back: the button follows within one tick. */
    void followSelectedPresetKey();
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;
    bool keyPressed(const juce::KeyPress&, juce::Component* originatingComponent) override;

    void configureLabel(juce::Label& label, const juce::String& text);
    void configureSlider(juce::Slider& slider);
    void configureSide(SideControls& side, int sideIndex);
    void applyKnobTexts(SideControls& side);
    void bindSwitch(VelqSwitch& modeSwitch, const juce::String& parameterId,
                    std::unique_ptr<juce::ParameterAttachment>& attachment);
    void configureTopBar();
    void configureSecondBar();
    void configureRackButtons();
    void applyStyleFlags();
    void registerHelpTexts();
    void installHandlers();
    void setUpWindow(int openingWidth);
    void bindGlobalControls();
    void listenToBypass();
    void installMirroringHandlers();
    void watchNeedleCovers();
    void installPresetAndUndoHooks();
    void updatePresetButtonText();
    void toggleSaturationType();
    juce::Component* resizeCorner() const;

    void placeTopBar();
    void placeSecondBar();
    void placeRackChildren();

    void registerLinkedKnobs();
    void installReadouts();
    bool handleKey(const juce::KeyPress& key);
    bool isSaturationGrit() const;
    void repaintAfterModalCloses();

    // Linked sides and mirrored gestures (the rules live in velq::editor::LinkedSides).
    void updateLinkedAttachments();
    void unlinkGroupFromUi(velq::editor::LinkGroup group);
    void beginMirroredParameterGesture(const juce::String& parameterId);

    // Value readouts and help (the decisions live in velq::editor::ReadoutController).
    void setTopBarHelp(juce::Component& component, const juce::String& text);
    void showReadout(juce::Component& component, const juce::String& text);
    void updateDragValueReadout(juce::Slider& slider);
    void hideHoverValueReadout();
    void hideTopBarHelp();

    // Undoable edits: undoableEdits opens and closes them in editHistory.
    void openUndoableEdit();
    void listenToKeysOfFocusableControls();
    void openKeyboardEdit();
    void finishUndoableEditAfter(int messageLoopTurns);

    //==========================================================================
    VelqScreenFitConstrainer screenFit;
    velq::editor::EmbeddedWindowSizeHints embeddedSizeHints;
    VelqHardwareLookAndFeel hardwareLookAndFeel;
    VelqAudioProcessor& processor;
    VelqPresetManager presetManager;
    // Holds currentPresetIndex, selectedPresetKey and saveChooser.
    velq::editor::PresetBrowser presetBrowser;
    RackComponent rack;
    juce::TextButton prevPresetButton, presetButton, nextPresetButton, savePresetButton,
        aboutButton;
    VelqSwitch eqModeSwitch, satModeSwitch;
    juce::ComboBox osRealtimeBox, osRenderBox;
    juce::Label inputLabel, eqLabel, satLabel;
    juce::Slider inputTrimSlider;
    juce::ToggleButton autoGainButton, eqLinkButton, satLinkButton, vintageButton;
    juce::TextButton satTypeButton;
    juce::ToggleButton bypassButton;
    std::array<SideControls, 2> sides;
    std::unique_ptr<velq::vu::NeedleClock> needleClock;
    std::array<VelqVuMeter, 2> vuMeters;
    AboutPanel aboutPanel;

    std::unique_ptr<juce::ParameterAttachment> eqModeAttachment, satModeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> osRealtimeAttachment,
        osRenderAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputTrimAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoGainAttachment,
        eqLinkAttachment, satLinkAttachment, vintageAttachment, bypassAttachment;
    std::unique_ptr<juce::ParameterAttachment> bypassListener;
    bool bypassedForDisplay = false;

    VelqReadoutBubble readoutBubble;
    std::unique_ptr<velq::FrameLog> frameLog; // declared before vblank, which goes first
    juce::VBlankAttachment vblank;
    NeedleCoverWatcher needleCoverWatcher;
    std::vector<juce::Component*> coveredComponents;
    std::vector<juce::Component*> keyboardControls;

    // Link state (activeDrags, mirroredGestures, mirrorSuppressed, lastTrimValues) and
    // readout state (the targets, delays and press pause) live in these two.
    velq::editor::SwitchablePointerProbe pointer;
    velq::editor::UndoableEditHooks undoableEdits;
    velq::editor::LinkedSides linkedSides;
    velq::editor::ReadoutController readouts;
    std::vector<juce::Component::SafePointer<juce::Component>> helpListenedTo;
    bool modalWasActive = false;

    juce::Rectangle<int> topBarArea;

    juce::Component::SafePointer<juce::Component> previousFocus;
    std::vector<juce::Component::SafePointer<juce::Component>> inaccessibleWhileAbout;

    juce::StringArray musicalParameterIds;

    // Holds pendingEditStart, editPending, restoringEdit, undoStack and redoStack.
    velq::editor::EditHistory editHistory;
    bool mirrorSuppressedBeforeRestore = false;
    // Side "a"'s saturation type, which the timer reads every tick.
    const std::atomic<float>* sideASatType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelqAudioProcessorEditor)
};
