/*
 * Builds the plugin window, binds its controls to the parameters and passes their events on to the
 * helpers for linking, readouts, presets and undo. The constructor connects everything in a fixed
 * order and starts the two periodic paths last: a timer for links, readouts and preset changes,
 * and a display callback for the bypass look and the meters. A mouse press opens an undoable edit
 * and its release closes it a little later, while preset loads and undo switch mirroring off for
 * as long as they run. Layout uses fixed design units, scaled to the window by one transform per
 * child.
 */
#include "VelqAudioProcessorEditor.h"

#include "editor/EditorLayout.h"
#include "editor/EditorSize.h"
#include "editor/FaceplatePainter.h"
#include "editor/ReadoutPlacement.h"
#include "editor/ReadoutTexts.h"
#include "processor/ParameterLayout.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"
#include "widgets/StyleFlags.h"

#include <cmath>
#include <utility>

namespace layout = velq::editor::layout;
namespace flags = velq::ui::flags;
namespace palette = velq::ui::palette;
using velq::editor::LinkGroup;
using velq::editor::sideKnobs;

namespace
{
// About 60 ticks a second. The readout delays are measured by the clock and not by counting ticks,
// so a late tick shows a text slightly late but does not add up.
constexpr int editorTimerMs = 16;
// Looked at on every tick: made once, not from the text each time.
const juce::Identifier presetKeyOfTheHost{"selectedPresetKey"};

constexpr float productNameSize = 26.0f;

using velq::editor::readout::creamHelpProperty;
using velq::editor::readout::gritHelpProperty;
using velq::editor::readout::helpTextProperty;

// Knob feel: Shift switches to velocity mode for fine adjustment.
constexpr double velocitySensitivity = 0.35;
constexpr int velocityThreshold = 1;
constexpr double velocityOffset = 0.0;

void setFlag(juce::Component& component, const juce::Identifier& flag)
{
    component.getProperties().set(flag, true);
}

/** A half of a mode switch: "l/r" or "m/s". */
juce::String modeText(int index)
{
    return velq::choices::lowerCase(velq::choices::modes())[index];
}
} // namespace

//==============================================================================
VelqAudioProcessorEditor::VelqAudioProcessorEditor(VelqAudioProcessor& p)
    : juce::AudioProcessorEditor(p), screenFit(*this),
      embeddedSizeHints(*this, screenFit, p.wrapperType == juce::AudioProcessor::wrapperType_LV2),
      processor(p), presetManager(p.apvts), presetBrowser(presetManager), rack(*this),
      eqModeSwitch(modeText(0), modeText(1)), satModeSwitch(modeText(0), modeText(1)),
      needleClock(std::make_unique<velq::vu::NeedleClock>()), vuMeters{{{p, 0}, {p, 1}}},
      pointer(*this), linkedSides(p.apvts, pointer, undoableEdits), readouts(*this, pointer),
      musicalParameterIds(velq::parameterIdsWhere(false)),
      editHistory(p.apvts, musicalParameterIds),
      sideASatType(p.apvts.getRawParameterValue(velq::ids::side(0, velq::ids::satType)))
{
    // An opaque component promises to paint all of its bounds, because JUCE then skips painting
    // what lies behind it.
    rack.setOpaque(true);
    aboutPanel.setMouseCursor(juce::MouseCursor::NormalCursor);

    setLookAndFeel(&hardwareLookAndFeel);

    setWantsKeyboardFocus(true);
    addKeyListener(this);

    // Read before anything sets the size: resized() stores the current width in this same state.
    const auto openingWidth = velq::editor::size::openingWidth(processor.apvts.state);

    configureSecondBar();
    configureTopBar();
    // The hooks must be in place before restoreSelection(), whose selection change writes the
    // preset's name onto the button. registerHelpTexts() comes after that because it takes the
    // button's help from its text.
    installPresetAndUndoHooks();
    presetBrowser.restoreSelection();
    registerHelpTexts();
    applyStyleFlags();
    installHandlers();
    setUpWindow(openingWidth);
    bindGlobalControls();
    listenToBypass();

    linkedSides.setTrimKnobs(inputTrimSlider, sides[0].outputTrim, sides[1].outputTrim);
    linkedSides.captureTrimValues(); // side knobs not attached yet: both trims read 0
    configureSide(sides[0], 0);
    configureSide(sides[1], 1);
    // Both sides have their attachments by now, so linking starts from complete bindings and can
    // then rebind them to match the link parameters.
    registerLinkedKnobs();
    updateLinkedAttachments();

    configureRackButtons();
    // Installed after the attachments have set the knobs, so those first values do not run through
    // mirrorValueChange().
    installMirroringHandlers();
    installReadouts();

    frameLog = velq::FrameLog::fromEnvironment(processor.frameLogAudio, &needleClock->counters());
    for (auto& meter : vuMeters)
        meter.setNeedleClock(needleClock.get());
    watchNeedleCovers();
    applyZOrder(); // the knobs joined the rack after the first layout
    // Walks the children that exist at this moment, so it has to follow the last control that is
    // added.
    listenToKeysOfFocusableControls();

    // The two periodic paths start last because their callbacks use the meters, bindings and hooks
    // set up above.
    vblank = juce::VBlankAttachment(this, [this] { onDisplayFrame(); });
    startTimer(editorTimerMs);
}

// Undoes the constructor's registrations while the members are still alive: component listeners
// first, then the clock and timer, then keys and mouse. Whatever registers this editor as a
// listener elsewhere needs its counterpart here.
VelqAudioProcessorEditor::~VelqAudioProcessorEditor()
{
    for (auto* covered : coveredComponents)
        covered->removeComponentListener(&needleCoverWatcher);
    coveredComponents.clear();
    needleClock->stop();
    stopTimer();

    // Ends gestures begun on mirrored parameters while the knobs and their attachments still
    // exist.
    linkedSides.endMirroredGestures();

    removeKeyListener(this);
    for (auto* control : keyboardControls)
        control->removeKeyListener(this);
    inputTrimSlider.removeListener(this);
    inputTrimSlider.removeMouseListener(this);
    for (auto& side : sides)
        for (auto* knob : side.knobs())
        {
            knob->removeListener(this);
            knob->removeMouseListener(this);
        }
    satTypeButton.removeMouseListener(this);
    // The entries can have become null if a component went away earlier.
    for (auto& component : helpListenedTo)
        if (component != nullptr)
            component->removeMouseListener(this);
    if (auto* corner = resizeCorner())
        corner->removeMouseListener(this);

    // The look and feel is a member and is destroyed before the component base class, which must
    // not be left pointing to it.
    setLookAndFeel(nullptr);
}

//==============================================================================
// Construction steps.

void VelqAudioProcessorEditor::configureSecondBar()
{
    for (auto* component : std::initializer_list<juce::Component*>{
             &rack, &eqModeSwitch, &satModeSwitch, &osRealtimeBox, &osRenderBox})
        addAndMakeVisible(component);
    osRealtimeBox.setColour(juce::ComboBox::textColourId, palette::inkSoft);
    osRenderBox.setColour(juce::ComboBox::textColourId, palette::inkSoft);

    configureLabel(inputLabel, "input");
    configureLabel(eqLabel, "eq");
    configureLabel(satLabel, "sat");
    for (auto* label : {&inputLabel, &eqLabel, &satLabel})
    {
        label->setColour(juce::Label::textColourId, palette::inkMuted);
        label->setFont(velq::ui::faceFont(15.0f, true));
        label->setBorderSize(juce::BorderSize<int>(0));
        // The labels let clicks through, so the mouse over them counts as being over the editor
        // itself.
        label->setInterceptsMouseClicks(false, false);
    }

    configureSlider(inputTrimSlider);
    setFlag(inputTrimSlider, flags::topInputKnob);
    inputTrimSlider.setRepaintsOnMouseActivity(true);
}

void VelqAudioProcessorEditor::configureTopBar()
{
    for (auto* component : std::initializer_list<juce::Component*>{
             &prevPresetButton, &nextPresetButton, &savePresetButton, &presetButton, &aboutButton,
             &autoGainButton, &eqLinkButton, &satLinkButton})
        addAndMakeVisible(component);
    // The vintage button and the meters are children of the rack. Their bounds are therefore
    // relative to the rack and they are scaled with it, which is why namedCanvasChildren() leaves
    // them out.
    rack.addAndMakeVisible(vintageButton);
    addAndMakeVisible(bypassButton);
    for (auto& meter : vuMeters)
    {
        rack.addAndMakeVisible(meter);
        meter.setInterceptsMouseClicks(false, false);
    }
    addAndMakeVisible(readoutBubble);
    // The bubble must stay invisible to the mouse. If it took the pointer, a bubble covering its
    // control would make the control look left, hide itself and come back again.
    readoutBubble.setInterceptsMouseClicks(false, false);
    readoutBubble.setVisible(false);
    addAndMakeVisible(aboutPanel);
    aboutPanel.setVisible(false);

    prevPresetButton.setButtonText("<");
    presetButton.setButtonText("Default");
    nextPresetButton.setButtonText(">");
    savePresetButton.setButtonText("save");
    aboutButton.setButtonText("about");
    autoGainButton.setButtonText("autogain");
    eqLinkButton.setButtonText("link");
    satLinkButton.setButtonText("link");
    vintageButton.setButtonText("vint.");
    bypassButton.setButtonText("bypass");

    eqLinkButton.setTitle("eq link");
    satLinkButton.setTitle("sat link");
    eqModeSwitch.setTitle("eq mode");
    satModeSwitch.setTitle("sat mode");
    eqModeSwitch.getHalf(0).setTitle("EQ left/right");
    eqModeSwitch.getHalf(1).setTitle("EQ mid/side");
    satModeSwitch.getHalf(0).setTitle("Saturation left/right");
    satModeSwitch.getHalf(1).setTitle("Saturation mid/side");

    // Item ids start at 1 because a combo box uses 0 for having nothing selected.
    osRealtimeBox.addItemList(velq::choices::lowerCase(velq::choices::oversampling(), "realtime "),
                              1);
    osRenderBox.addItemList(velq::choices::lowerCase(velq::choices::oversampling(), "render "), 1);
}

void VelqAudioProcessorEditor::registerHelpTexts()
{
    setTopBarHelp(prevPresetButton, "Loads the previous preset.");
    setTopBarHelp(presetButton, presetButton.getButtonText());
    setTopBarHelp(nextPresetButton, "Loads the next preset.");
    setTopBarHelp(savePresetButton, "Saves the current settings as a user preset.");
    setTopBarHelp(aboutButton, "Version and credits.");
    setTopBarHelp(inputTrimSlider, "Adjusts level before the EQ and saturation. Control-drag "
                                   "compensates output trim.");
    setTopBarHelp(eqModeSwitch, "Chooses whether the EQ controls process left/right or mid/side.");
    setTopBarHelp(eqLinkButton,
                  "Links the two EQ sides: R/S follows L/M. Turn off to edit one side.");
    setTopBarHelp(satModeSwitch,
                  "Chooses whether the saturation controls process left/right or mid/side.");
    setTopBarHelp(satLinkButton, "Links the two saturation sides: R/S follows L/M. Turn off to "
                                 "edit one side.");
    setTopBarHelp(osRealtimeBox, "Sets oversampling used during normal playback.");
    setTopBarHelp(osRenderBox, "Sets oversampling used for offline export or render.");
    setTopBarHelp(autoGainButton,
                  "Compensates saturation drive level so changes are easier to compare.");
    setTopBarHelp(bypassButton, "Bypasses the whole plugin.");
    setTopBarHelp(vintageButton, "Gently rounds the top end after saturation.");
}

void VelqAudioProcessorEditor::applyStyleFlags()
{
    for (auto* button : std::initializer_list<juce::Component*>{
             &prevPresetButton, &presetButton, &nextPresetButton, &savePresetButton, &aboutButton,
             &bypassButton, &eqLinkButton, &satLinkButton, &autoGainButton})
    {
        setFlag(*button, flags::pushButton);
        setFlag(*button, flags::flatBar);
    }
    setFlag(presetButton, flags::dropdown);
    for (auto* component : std::initializer_list<juce::Component*>{&eqModeSwitch, &satModeSwitch,
                                                                   &osRealtimeBox, &osRenderBox})
        setFlag(*component, flags::flatBar);

    for (auto* button :
         {&prevPresetButton, &presetButton, &nextPresetButton, &savePresetButton, &aboutButton})
        button->setClickingTogglesState(false);
}

void VelqAudioProcessorEditor::installHandlers()
{
    prevPresetButton.onClick = [this] { selectRelativePreset(-1); };
    presetButton.onClick = [this] { showPresetMenu(); };
    nextPresetButton.onClick = [this] { selectRelativePreset(+1); };
    savePresetButton.onClick = [this] { saveUserPreset(); };
    aboutButton.onClick = [this] { openAboutPanel(); };
    aboutPanel.onDismiss = [this] { closeAboutPanel(); };
}

void VelqAudioProcessorEditor::setUpWindow(int openingWidth)
{
    namespace size = velq::editor::size;
    setResizable(true, true);
    screenFit.setSizeLimits(size::minWidth, size::minHeight, size::maxWidth, size::maxHeight);
    screenFit.setFixedAspectRatio(size::aspectRatio);
    setConstrainer(&screenFit);
    // The corner exists only once the window has been made resizable. Listening to it brings its
    // double-click to mouseDoubleClick().
    if (auto* corner = resizeCorner())
        corner->addMouseListener(this, false);
    // Setting the size runs resized() and with it the first layout; the side knobs are placed here
    // although they join the rack later.
    setSize(openingWidth, size::heightForWidth(openingWidth));
}

void VelqAudioProcessorEditor::bindSwitch(VelqSwitch& modeSwitch, const juce::String& parameterId,
                                          std::unique_ptr<juce::ParameterAttachment>& attachment)
{
    auto* parameter = processor.apvts.getParameter(parameterId);
    if (parameter == nullptr)
        return;
    // The attachment delivers the parameter's real value and not the 0 to 1 form, so a value of 1
    // selects the second half directly. Without the parameter, the switch stays unbound.
    attachment = std::make_unique<juce::ParameterAttachment>(
        *parameter, [&modeSwitch](float value) { modeSwitch.setSelected((int)std::round(value)); },
        nullptr);
    // Sent before onSelectionChange is set, so showing the current value cannot write it back as a
    // user's change.
    attachment->sendInitialUpdate();
    // The switch keeps a plain pointer to the binding, so the attachment must stay in place for as
    // long as the switch can report a selection.
    auto* binding = attachment.get();
    modeSwitch.onSelectionChange = [binding](int index)
    { binding->setValueAsCompleteGesture((float)index); };
}

void VelqAudioProcessorEditor::bindGlobalControls()
{
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    auto& state = processor.apvts;

    bindSwitch(eqModeSwitch, velq::ids::eqMode, eqModeAttachment);
    bindSwitch(satModeSwitch, velq::ids::satMode, satModeAttachment);
    osRealtimeAttachment =
        std::make_unique<ComboBoxAttachment>(state, velq::ids::osRealtime, osRealtimeBox);
    osRenderAttachment =
        std::make_unique<ComboBoxAttachment>(state, velq::ids::osRender, osRenderBox);
    inputTrimAttachment =
        std::make_unique<SliderAttachment>(state, velq::ids::inputTrim, inputTrimSlider);
    // Replaces the parameter's own text.
    inputTrimSlider.textFromValueFunction = velq::editor::decibelText;
    // Set after the attachment, which installs the parameter's default as its own double-click
    // value.
    inputTrimSlider.setDoubleClickReturnValue(true, 0.0);
    autoGainAttachment =
        std::make_unique<ButtonAttachment>(state, velq::ids::autoGain, autoGainButton);
    eqLinkAttachment = std::make_unique<ButtonAttachment>(state, velq::ids::eqLink, eqLinkButton);
    satLinkAttachment =
        std::make_unique<ButtonAttachment>(state, velq::ids::satLink, satLinkButton);

    // The toggle state has already changed when this runs. Only switching the link off needs the
    // explicit unlink step; the attachments are then brought up to date in both directions.
    eqLinkButton.onClick = [this]
    {
        if (!eqLinkButton.getToggleState())
            unlinkGroupFromUi(LinkGroup::eq);
        updateLinkedAttachments();
    };
    satLinkButton.onClick = [this]
    {
        if (!satLinkButton.getToggleState())
            unlinkGroupFromUi(LinkGroup::sat);
        updateLinkedAttachments();
    };

    vintageAttachment =
        std::make_unique<ButtonAttachment>(state, velq::ids::vintage, vintageButton);
    bypassAttachment = std::make_unique<ButtonAttachment>(state, velq::ids::bypass, bypassButton);
}

void VelqAudioProcessorEditor::listenToBypass()
{
    auto* parameter = processor.apvts.getParameter(velq::ids::bypass);
    if (parameter == nullptr)
        return;
    // The callback only records the state. onDisplayFrame() compares it with the rack and applies
    // it, so several changes between two frames lead to one update.
    bypassListener = std::make_unique<juce::ParameterAttachment>(
        *parameter, [this](float value) { bypassedForDisplay = value > 0.5f; }, nullptr);
    bypassListener->sendInitialUpdate();
    // Applied once here so that a plugin opened in bypass does not show a first picture as if it
    // were active.
    if (rack.isBypassed() != isBypassedForDisplay())
        rack.setBypassed(isBypassedForDisplay());
}

void VelqAudioProcessorEditor::configureLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setColour(juce::Label::textColourId, palette::lightCream);
    label.setFont(velq::ui::faceFont(14.0f, true));
    addAndMakeVisible(label);
}

void VelqAudioProcessorEditor::configureSlider(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setVelocityBasedMode(false);
    slider.setVelocityModeParameters(velocitySensitivity, velocityThreshold, velocityOffset, true,
                                     juce::ModifierKeys::shiftModifier);
    slider.textFromValueFunction = velq::editor::plainText;
    slider.setTooltip({});
    // Two kinds of listening: the slider listener reports values and drags, while the mouse
    // listener feeds hover, presses and double-clicks. The destructor removes both.
    slider.addListener(this);
    slider.addMouseListener(this, false);
    addAndMakeVisible(slider);
}

void VelqAudioProcessorEditor::configureSide(SideControls& side, int sideIndex)
{
    for (const auto& knob : sideKnobs())
    {
        auto& slider = side.*knob.slider;
        configureSlider(slider);
        setFlag(slider, *knob.style);
        if (knob.steps != nullptr)
        {
            // Five labels give positions 0 to 4 in steps of 1; an empty list gives 0 to 0 rather
            // than a negative end. The attachment made further down puts the parameter's own range
            // in place of this one.
            slider.setRange(0.0, (double)juce::jmax(0, knob.steps->size() - 1), 1.0);
            // A stepped knob reports its value only when the mouse is released. During the drag
            // its readout is therefore kept current by the controller's tick() and not by
            // sliderValueChanged().
            slider.setChangeNotificationOnlyOnRelease(true);
        }
    }
    // The items have to exist before the attachment is made, because it selects one of them for
    // the current parameter value.
    side.satTypeBox.addItemList(velq::choices::lowerCase(velq::choices::saturationTypes()), 1);

    auto& state = processor.apvts;
    const auto id = [sideIndex](const char* base) { return velq::ids::side(sideIndex, base); };
    for (const auto& knob : sideKnobs())
        side.*knob.attachment = std::make_unique<SideControls::SliderAttachment>(
            state, id(knob.idBase), side.*knob.slider);
    side.satTypeAttachment = std::make_unique<SideControls::ComboBoxAttachment>(
        state, id(velq::ids::satType), side.satTypeBox);

    // The attachments install the parameter's own texts and default; the knobs show ours.
    applyKnobTexts(side);

    // configureSlider() made the editor their parent. Adding them here moves them to the rack, so
    // the bounds in the table are read relative to it.
    for (auto* knob : side.knobs())
        rack.addAndMakeVisible(knob);
}

void VelqAudioProcessorEditor::applyKnobTexts(SideControls& side)
{
    for (const auto& knob : sideKnobs())
    {
        auto& slider = side.*knob.slider;
        slider.textFromValueFunction = velq::editor::valueTextOf(knob);
        // Double-click reset is switched off for stepped knobs; a continuous knob returns to its
        // table value, for example 100 for the mix.
        slider.setDoubleClickReturnValue(knob.steps == nullptr, knob.resetValue);
    }
}

void VelqAudioProcessorEditor::configureRackButtons()
{
    setFlag(satTypeButton, flags::satTypeSelector);
    satTypeButton.setButtonText("sat type");
    // Also listens to nested children, so entering or pressing any part of the selector is
    // noticed.
    satTypeButton.addMouseListener(this, true);
    satTypeButton.getProperties().set(
        creamHelpProperty,
        "Combination of op-amps, transistors and diodes for a smooth, thick saturation.");
    satTypeButton.getProperties().set(gritHelpProperty,
                                      "Transformer-inspired saturation with firmer edge and bite.");
    satTypeButton.onClick = [this] { toggleSaturationType(); };
    rack.addAndMakeVisible(satTypeButton);
}

void VelqAudioProcessorEditor::registerLinkedKnobs()
{
    for (const auto& knob : sideKnobs())
    {
        // A binding holds the address of the attachment slot as well as the slider, which lets the
        // linking code replace the attachment itself. Both addresses point into sides, so its
        // elements must not move.
        const auto sideKnob = [&knob](SideControls& side) {
            return velq::editor::LinkedSides::KnobBinding{&(side.*knob.slider),
                                                          &(side.*knob.attachment)};
        };
        linkedSides.addGroupedKnob(knob.idBase, sideKnob(sides[0]), sideKnob(sides[1]));
    }
    // A fresh attachment brings the parameter's texts; the knobs keep showing ours.
    linkedSides.onRebound = [this](juce::Slider&) { applyKnobTexts(sides[1]); };
}

void VelqAudioProcessorEditor::installMirroringHandlers()
{
    for (auto& side : sides)
        for (const auto& knob : sideKnobs())
        {
            auto& slider = side.*knob.slider;
            // Capturing the slider by reference works because it is a member of this editor and so
            // lives as long as its own callback.
            slider.onValueChange = [this, &slider] { linkedSides.mirrorValueChange(slider); };
        }
}

void VelqAudioProcessorEditor::installReadouts()
{
    readouts.showReadout = [this](juce::Component& c, const juce::String& text)
    { showReadout(c, text); };
    readouts.hideBubble = [this] { readoutBubble.setVisible(false); };
    // The About panel is an ordinary visible child and not a modal component, so it needs a test
    // of its own.
    readouts.isBlocked = [this]
    { return juce::Component::getCurrentlyModalComponent() != nullptr || aboutPanel.isVisible(); };
    readouts.isGritSelected = [this] { return isSaturationGrit(); };
    readouts.setSaturationTypeSelector(satTypeButton);
}

void VelqAudioProcessorEditor::watchNeedleCovers()
{
    needleCoverWatcher.onChange = [this]
    {
        for (auto& meter : vuMeters)
            meter.syncNeedleGeometry();
    };
    // Looks only at direct children of the editor that are already there, and remembers those it
    // listens to so that the destructor can detach from them.
    for (auto* child : getChildren())
        if (dynamic_cast<velq::vu::OpaqueCover*>(child) != nullptr)
        {
            child->addComponentListener(&needleCoverWatcher);
            coveredComponents.push_back(child);
        }
}

void VelqAudioProcessorEditor::installPresetAndUndoHooks()
{
    presetBrowser.onSelectionChanged = [this] { updatePresetButtonText(); };
    presetBrowser.messageBoxOwner = this;

    undoableEdits.open = [this] { editHistory.openEdit(); };
    undoableEdits.finish = [this] { editHistory.finishUndoableEdit(); };
    editHistory.onRestoreStarting = [this]
    {
        // The earlier setting is kept rather than assumed to be off, so a restore that starts
        // while mirroring is already suppressed leaves it suppressed.
        mirrorSuppressedBeforeRestore = linkedSides.isMirrorSuppressed();
        linkedSides.setMirrorSuppressed(true);
        linkedSides.endMirroredGestures();
    };
    editHistory.onRestoreFinished = [this]
    {
        // Compensation now measures from the restored trims. Mirroring comes back only after this,
        // so nothing done during the restore is copied across sides.
        linkedSides.captureTrimValues();
        repaint();
        linkedSides.setMirrorSuppressed(mirrorSuppressedBeforeRestore);
    };
}

juce::Component* VelqAudioProcessorEditor::resizeCorner() const
{
    return resizableCorner.get();
}

//==============================================================================
// Handlers.

void VelqAudioProcessorEditor::toggleSaturationType()
{
    auto* sideA = processor.apvts.getParameter(velq::ids::side(0, velq::ids::satType));
    auto* sideB = processor.apvts.getParameter(velq::ids::side(1, velq::ids::satType));
    if (sideA == nullptr || sideB == nullptr)
        return;

    // Side A alone decides the next type, and both sides receive it. With A at 0 and B at 1, both
    // end up at 1; a further click takes both to 0.
    const auto current = (int)std::round(sideA->convertFrom0to1(sideA->getValue()));
    const auto next = current == 0 ? 1 : 0;
    openUndoableEdit();
    // Both gestures are open before either value changes and close only after both have, so the
    // two parameters change inside overlapping gestures.
    for (auto* parameter : {sideA, sideB})
        parameter->beginChangeGesture();
    for (auto* parameter : {sideA, sideB})
        parameter->setValueNotifyingHost(parameter->convertTo0to1((float)next));
    for (auto* parameter : {sideA, sideB})
        parameter->endChangeGesture();
    finishUndoableEdit();

    satTypeButton.setToggleState(next == 1, juce::dontSendNotification);
    // A sentence already on screen changes at once. One still waiting for its delay is left to the
    // next hover check, which sees the different text and starts the wait again.
    if (readouts.getHelpTarget() == &satTypeButton && readouts.isHelpShown())
        readouts.helpTextChanged(
            satTypeButton, velq::editor::readout::saturationTypeHelp(satTypeButton, next == 1));
}

bool VelqAudioProcessorEditor::isSaturationGrit() const
{
    // The stored value is 0 or 1 for the two types, so the midpoint separates them; without the
    // parameter, the answer is false.
    return sideASatType != nullptr && sideASatType->load() > 0.5f;
}

void VelqAudioProcessorEditor::onDisplayFrame()
{
    velq::FrameLog::Scope timing(frameLog.get(), true);
    // The rack's bypass state is brought up to date first because the meters' presentation below
    // is given that state for the same frame.
    if (rack.isBypassed() != isBypassedForDisplay())
        rack.setBypassed(isBypassedForDisplay());
    for (auto& meter : vuMeters)
        meter.updateLevel();
    // A second loop, so both levels are updated before either needle is presented.
    for (auto& meter : vuMeters)
        meter.syncNeedlePresentation(rack.isBypassed());
    timing.nativeLeft = vuMeters[0].isNativeActive();
    timing.nativeRight = vuMeters[1].isNativeActive();
}

void VelqAudioProcessorEditor::timerCallback()
{
    velq::FrameLog::Scope timing(frameLog.get(), false);
    // The selector's lamp follows side "a"'s type, whoever changed it.
    satTypeButton.setToggleState(isSaturationGrit(), juce::dontSendNotification);
    // Link changes from automation, presets or undo show within one tick.
    updateLinkedAttachments();
    readouts.tick();
    repaintAfterModalCloses();
    followSelectedPresetKey();
}

void VelqAudioProcessorEditor::followSelectedPresetKey()
{
    const auto key = processor.apvts.state.getProperty(presetKeyOfTheHost).toString();
    // The key lives in the processor's state and can change without the preset browser, for
    // instance when a session is restored. Comparing on each tick catches this without a listener,
    // and the selection is looked up again only when the keys differ.
    if (key != presetBrowser.getSelectedPresetKey())
        presetBrowser.restoreSelection();
}

// On X11 a popup menu closed by picking an item is destroyed rather than hidden, and the
// window below may not be told to redraw: the menu's picture stayed on the second bar and
// the meters until the mouse moved. The modal manager deletes the menu in the same message
// that ends its modal state, so by the time this tick sees no modal component it is gone.
void VelqAudioProcessorEditor::repaintAfterModalCloses()
{
    const auto modalNow = juce::Component::getCurrentlyModalComponent() != nullptr;
    // Only the change from modal to not modal triggers the repaint, so an idle window is not
    // redrawn on every tick.
    if (modalWasActive && !modalNow)
        repaint();
    modalWasActive = modalNow;
}

void VelqAudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    // Runs for every change of value, whatever caused it. The linking code sees all of them, while
    // the readout below ignores those made without a button held on the knob.
    linkedSides.sliderValueChanged(slider);
    if (slider != nullptr)
        updateDragValueReadout(*slider);
}

void VelqAudioProcessorEditor::sliderDragStarted(juce::Slider* slider)
{
    linkedSides.sliderDragStarted(slider);
    if (slider != nullptr)
        readouts.dragStarted(*slider);
}

void VelqAudioProcessorEditor::sliderDragEnded(juce::Slider* slider)
{
    // The drag readout ends only when the linking code reports true for this slider.
    if (linkedSides.sliderDragEnded(slider))
        readouts.dragEnded();
}

bool VelqAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    return handleKey(key);
}

bool VelqAudioProcessorEditor::keyPressed(const juce::KeyPress& key,
                                          juce::Component* originatingComponent)
{
    // The editor is a key listener on itself and on its focusable controls. Its own keys are
    // handled fully; for a control's key it opens an edit at most and returns false, so the
    // control still receives it.
    if (originatingComponent == this)
        return handleKey(key);
    // A focused control's own key may change a parameter; the undo keys go on to the editor.
    if (!velq::editor::EditHistory::isUndoKey(key))
        openKeyboardEdit();
    return false;
}

bool VelqAudioProcessorEditor::handleKey(const juce::KeyPress& key)
{
    // Tab turns the focus rings on and leaves the key to focus traversal.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        // The focused control is repainted only when the rings are switched on, because later
        // focus changes redraw the controls concerned.
        if (!hardwareLookAndFeel.showFocusOutlines)
        {
            hardwareLookAndFeel.showFocusOutlines = true;
            if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
                isParentOf(focused))
                focused->repaint();
        }
        return false;
    }
    return editHistory.handleKeyPress(key);
}

void VelqAudioProcessorEditor::mouseMove(const juce::MouseEvent& event)
{
    readouts.mouseMove(event.originalComponent);
}

void VelqAudioProcessorEditor::mouseEnter(const juce::MouseEvent& event)
{
    readouts.mouseEnter(event.originalComponent);
}

void VelqAudioProcessorEditor::mouseExit(const juce::MouseEvent& event)
{
    readouts.mouseExit(event.originalComponent);
}

void VelqAudioProcessorEditor::mouseDown(const juce::MouseEvent& event)
{
    // A mouse press ends keyboard navigation's focus rings.
    if (hardwareLookAndFeel.showFocusOutlines)
    {
        hardwareLookAndFeel.showFocusOutlines = false;
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); isParentOf(focused))
            focused->repaint();
    }
    // The position is relative to the component that received the event. It is converted to screen
    // coordinates, the same space in which the controller later compares the pointer's position.
    readouts.mouseDown(event.originalComponent,
                       event.eventComponent->localPointToGlobal(event.position));
    // Any press may lead to a change, so the edit opens before it is known which parameter will
    // move; mouseUp() arranges its end.
    openUndoableEdit();
}

void VelqAudioProcessorEditor::mouseDrag(const juce::MouseEvent& event)
{
    linkedSides.mouseDrag(event.originalComponent);
}

void VelqAudioProcessorEditor::mouseUp(const juce::MouseEvent&)
{
    // One message-loop turn later, so the control's own reaction to the release (a toggle,
    // a menu pick) joins the edit.
    finishUndoableEditAfter(1);
}

void VelqAudioProcessorEditor::mouseDoubleClick(const juce::MouseEvent& event)
{
    auto* corner = resizeCorner();
    // A double-click on the corner returns the window to design size at its present position. A
    // double-click on the input trim with Control held resets the output trims instead, and the
    // trim's inner parts count as the trim.
    if (corner != nullptr && event.originalComponent == corner)
        setBounds(getX(), getY(), layout::designWidth, layout::designHeight);
    else if (event.mods.isCtrlDown() && (event.originalComponent == &inputTrimSlider ||
                                         inputTrimSlider.isParentOf(event.originalComponent)))
        linkedSides.resetOutputTrims();
}

//==============================================================================
// Linked sides.

void VelqAudioProcessorEditor::updateLinkedAttachments()
{
    linkedSides.updateLinkedAttachments();
}

void VelqAudioProcessorEditor::unlinkGroupFromUi(LinkGroup group)
{
    linkedSides.unlinkGroupFromUi(group);
}

void VelqAudioProcessorEditor::beginMirroredParameterGesture(const juce::String& parameterId)
{
    linkedSides.beginMirroredParameterGesture(parameterId);
}

//==============================================================================
// Value readouts and help.

void VelqAudioProcessorEditor::setTopBarHelp(juce::Component& component, const juce::String& text)
{
    // The bubble is the only tooltip: a platform tooltip would double it.
    if (dynamic_cast<juce::Slider*>(&component) != nullptr ||
        dynamic_cast<juce::ComboBox*>(&component) != nullptr ||
        dynamic_cast<juce::Button*>(&component) != nullptr)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&component))
            client->setTooltip({});
    // This property is what marks a component as a help carrier: the upward search stops at the
    // first component that has it.
    component.getProperties().set(helpTextProperty, text);
    if (dynamic_cast<juce::Slider*>(&component) == nullptr) // knobs already have the editor
    {
        // Nested children are included, so the two halves of a mode switch report the mouse as
        // well; the search then leads from the half to the switch.
        component.addMouseListener(this, true);
        helpListenedTo.emplace_back(&component);
    }
}

void VelqAudioProcessorEditor::showReadout(juce::Component& component, const juce::String& text)
{
    namespace readout = velq::editor::readout;
    // An empty text leaves the bubble as it is, shown or hidden.
    if (text.isEmpty())
        return;
    // The guard avoids dividing by zero before the window has a width. At twice the design width
    // the scale is 2, so a control whose left edge is at pixel 300 has its anchor at 150 design
    // units.
    const auto scale = getWidth() > 0 ? (float)getWidth() / (float)layout::designWidth : 1.0f;
    const auto anchor = getLocalArea(&component, component.getLocalBounds().toFloat()) / scale;
    const auto bounds = readout::bubbleBounds(anchor, readout::bubbleWidthFor(text),
                                              rack.isParentOf(&component), topBarArea);
    // Repainting is needed only for a new text, which matters because a drag asks for the readout
    // again on every tick.
    if (readoutBubble.text != text)
    {
        readoutBubble.text = text;
        readoutBubble.repaint();
    }
    // The bubble carries the canvas transform like its siblings, so its bounds are given in
    // unscaled design units.
    readoutBubble.setBounds(bounds);
    readoutBubble.setVisible(true);
    readoutBubble.toFront(false);
}

void VelqAudioProcessorEditor::updateDragValueReadout(juce::Slider& slider)
{
    readouts.updateDragValueReadout(slider);
}

void VelqAudioProcessorEditor::hideHoverValueReadout()
{
    readouts.hideHoverValueReadout();
}

void VelqAudioProcessorEditor::hideTopBarHelp()
{
    readouts.hideTopBarHelp();
}

void VelqAudioProcessorEditor::showHoverReadoutFor(juce::Component& control)
{
    namespace readout = velq::editor::readout;
    // Uses the same order as the hover check: selector, help, then value. It shows the text at
    // once, without a delay and without making the control an owner in the controller, so the
    // controller's flags do not change.
    if (&control == &satTypeButton || satTypeButton.isParentOf(&control))
        showReadout(satTypeButton, readout::saturationTypeHelp(satTypeButton, isSaturationGrit()));
    else if (auto* carrier = readout::findHelpCarrier(&control, *this))
        showReadout(*carrier, readout::helpTextOf(*carrier));
    else if (auto* knob = readout::findKnob(&control, *this))
        showReadout(*knob, readout::valueText(*knob));
}

juce::Component* VelqAudioProcessorEditor::findControl(const juce::String& idOrName)
{
    namespace ids = velq::ids;
    // Parameter ids are tried before component names. Several ids can lead to one control: the
    // type parameters of both sides return the same button.
    const std::pair<const char*, juce::Component*> bound[]{
        {ids::eqMode, &eqModeSwitch},       {ids::satMode, &satModeSwitch},
        {ids::osRealtime, &osRealtimeBox},  {ids::osRender, &osRenderBox},
        {ids::inputTrim, &inputTrimSlider}, {ids::autoGain, &autoGainButton},
        {ids::eqLink, &eqLinkButton},       {ids::satLink, &satLinkButton},
        {ids::bypass, &bypassButton},       {ids::vintage, &vintageButton}};
    for (auto [id, control] : bound)
        if (idOrName == id)
            return control;
    for (int side = 0; side < 2; ++side)
    {
        if (idOrName == ids::side(side, ids::satType))
            return &satTypeButton;
        for (const auto& knob : sideKnobs())
            if (idOrName == ids::side(side, knob.idBase))
                return &(sides[(size_t)side].*knob.slider);
    }
    if (idOrName == "vintageButton")
        return &vintageButton;
    if (idOrName == "satTypeButton")
        return &satTypeButton;
    // The two names tested above belong to children of the rack, which this list does not contain;
    // a name found nowhere gives nullptr.
    for (auto& [name, child] : namedCanvasChildren())
        if (idOrName == name)
            return child;
    return nullptr;
}

void VelqAudioProcessorEditor::usePointerProbe(std::unique_ptr<velq::editor::PointerProbe> probe)
{
    pointer.use(std::move(probe));
}

//==============================================================================
// Undoable edits: every gesture opens and closes them through undoableEdits, which the
// undo history fills in (installPresetAndUndoHooks).

void VelqAudioProcessorEditor::openUndoableEdit()
{
    undoableEdits.openEdit();
}

void VelqAudioProcessorEditor::finishUndoableEdit()
{
    undoableEdits.finishEdit();
}

// A focused control sees its keys before the editor does (Return on a button, arrows on a
// list), so the editor listens to each one's keys to give keyboard changes an edit too.
void VelqAudioProcessorEditor::listenToKeysOfFocusableControls()
{
    // Held in a std::function so that the lambda can call itself for each child's own children.
    // Controls without keyboard focus are still searched, since a focusable one may lie inside.
    std::function<void(juce::Component&)> visit = [&](juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getWantsKeyboardFocus())
            {
                child->addKeyListener(this);
                keyboardControls.push_back(child);
            }
            visit(*child);
        }
    };
    visit(*this);
}

void VelqAudioProcessorEditor::openKeyboardEdit()
{
    if (editHistory.isEditPending())
        return; // a press or drag is under way: the key joins its edit
    // Opened before the control handles the key, so the state from before the change is what the
    // edit starts from.
    openUndoableEdit();
    // A button clicked by a key posts its click for the next message-loop turn; close the
    // edit the turn after that, once the change has happened.
    finishUndoableEditAfter(2);
}

void VelqAudioProcessorEditor::finishUndoableEditAfter(int messageLoopTurns)
{
    // Each posted call uses up one turn. With 2, the first call posts again with 1 and the second
    // closes the edit; the weak pointer covers an editor closed in between.
    juce::MessageManager::callAsync(
        [editor = juce::Component::SafePointer<VelqAudioProcessorEditor>(this), messageLoopTurns]
        {
            if (editor == nullptr)
                return;
            if (messageLoopTurns > 1)
                editor->finishUndoableEditAfter(messageLoopTurns - 1);
            else
                editor->finishUndoableEdit();
        });
}

//==============================================================================
// Hooks of the preset features.

void VelqAudioProcessorEditor::updatePresetButtonText()
{
    const auto name = presetBrowser.currentPresetName();
    if (presetButton.getButtonText() != name)
        presetButton.setButtonText(name);
    // The property and the controller must receive the same text. If they differed, the next hover
    // check would take it for new help and restart the delay.
    presetButton.getProperties().set(helpTextProperty, name);
    readouts.helpTextChanged(presetButton, name);
}

//==============================================================================
// Presets and undo.

bool VelqAudioProcessorEditor::loadPreset(int index)
{
    // A preset is one undo step however it was picked: the menu answers after the press
    // that opened it has been closed as an edit of its own.
    openUndoableEdit();
    const auto wasSuppressed = linkedSides.isMirrorSuppressed();
    // A preset supplies values for both sides. With mirroring on, a change to one linked knob
    // could be copied over the value meant for the other.
    linkedSides.setMirrorSuppressed(true);
    const auto loaded = presetBrowser.loadPreset(index);
    linkedSides.setMirrorSuppressed(wasSuppressed);
    // Compensation takes the new trims as its starting point only if the load succeeded; after a
    // failure the earlier capture still holds. The edit is closed in either case.
    if (loaded)
        linkedSides.captureTrimValues();
    finishUndoableEdit();
    return loaded;
}

void VelqAudioProcessorEditor::selectRelativePreset(int step)
{
    // Stepping hands the actual load back to loadPreset(), so the arrows get the same undo step,
    // suppression and trim capture as the menu.
    presetBrowser.selectRelativePreset(step, [this](int index) { return loadPreset(index); });
}

void VelqAudioProcessorEditor::showPresetMenu()
{
    // The list is refreshed before the menu is built because the menu's results are turned into
    // indexes into that list.
    presetBrowser.refreshAndRefind();
    if (presetManager.getPresets().isEmpty())
        return;
    VelqHardwareLookAndFeel::showMenuUnder(presetBrowser.createPresetMenu(), presetButton,
                                           [this](int result) { presetMenuItemChosen(result); });
}

void VelqAudioProcessorEditor::presetMenuItemChosen(int result)
{
    // Menu results start at 1, and 0 means the menu was dismissed: result 3 loads preset 2, and 0
    // loads nothing.
    if (result > 0)
        loadPreset(result - 1);
    // The menu's window had the keyboard; on X11 nothing of ours gets it back when that
    // window goes, so Control-Z would do nothing until the next click. The button that
    // opened the menu takes it again.
    if (presetButton.isShowing())
        presetButton.grabKeyboardFocus();
}

void VelqAudioProcessorEditor::saveUserPreset()
{
    presetBrowser.saveUserPreset();
}

velq::editor::EditState VelqAudioProcessorEditor::capturePluginEditState() const
{
    return editHistory.capturePluginEditState();
}

void VelqAudioProcessorEditor::restorePluginEditState(const velq::editor::EditState& target)
{
    editHistory.restorePluginEditState(target);
}

bool VelqAudioProcessorEditor::undoLastPluginEdit()
{
    return editHistory.undoLastPluginEdit();
}

bool VelqAudioProcessorEditor::redoLastPluginEdit()
{
    return editHistory.redoLastPluginEdit();
}

//==============================================================================
// About panel.

void VelqAudioProcessorEditor::openAboutPanel()
{
    // A second opening would clear the list of hidden children while they are still inaccessible,
    // and closing could then no longer restore them.
    if (aboutPanel.isVisible())
        return;
    // Hidden directly, because ending help alone would leave the bubble up for a drag or a shown
    // hover value.
    readoutBubble.setVisible(false);
    hideTopBarHelp();

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus is remembered only if it lies inside this editor, so closing the panel does not pull
    // it into some other window's control.
    previousFocus = focused != nullptr && isParentOf(focused) ? focused : nullptr;

    inaccessibleWhileAbout.clear();
    // Only children that are accessible now are recorded, so closing does not expose one that was
    // already hidden from assistive technology.
    for (auto* child : getChildren())
        if (child != &aboutPanel && child->isAccessible())
        {
            inaccessibleWhileAbout.emplace_back(child);
            child->setAccessible(false);
        }

    aboutPanel.setVisible(true);
    aboutPanel.toFront(false);
    // Keyboard focus can be taken only by a component that is actually on screen.
    if (aboutPanel.isShowing())
        aboutPanel.grabKeyboardFocus();
}

void VelqAudioProcessorEditor::closeAboutPanel()
{
    if (!aboutPanel.isVisible())
        return;
    // Asked before the panel is hidden, since hiding a component that holds the focus takes the
    // focus away from it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto focusWasInPanel =
        focused != nullptr && (focused == &aboutPanel || aboutPanel.isParentOf(focused));
    aboutPanel.setVisible(false);

    for (auto& component : inaccessibleWhileAbout)
        if (component != nullptr)
            component->setAccessible(true);
    inaccessibleWhileAbout.clear();

    // The earlier control gets the focus back if it is still there and showing. Otherwise focus is
    // given up only if the panel held it, so focus that has moved elsewhere is not disturbed.
    if (previousFocus != nullptr && previousFocus->isShowing())
        previousFocus->grabKeyboardFocus();
    else if (focusWasInPanel)
        giveAwayKeyboardFocus();
    previousFocus = nullptr;
}

//==============================================================================
// Layout and painting on the design canvas.

std::vector<std::pair<juce::String, juce::Component*>>
VelqAudioProcessorEditor::namedCanvasChildren()
{
    // These children sit directly on the design canvas, and resized() gives each its scale. A new
    // direct child missing here would keep its design size at every window size and could not be
    // found by name.
    return {{"rack", &rack},
            {"prevPresetButton", &prevPresetButton},
            {"presetButton", &presetButton},
            {"nextPresetButton", &nextPresetButton},
            {"savePresetButton", &savePresetButton},
            {"aboutButton", &aboutButton},
            {"inputLabel", &inputLabel},
            {"inputTrimSlider", &inputTrimSlider},
            {"eqLabel", &eqLabel},
            {"satLabel", &satLabel},
            {"eqModeSwitch", &eqModeSwitch},
            {"satModeSwitch", &satModeSwitch},
            {"osRealtimeBox", &osRealtimeBox},
            {"osRenderBox", &osRenderBox},
            {"autoGainButton", &autoGainButton},
            {"eqLinkButton", &eqLinkButton},
            {"satLinkButton", &satLinkButton},
            {"bypassButton", &bypassButton},
            {"readoutBubble", &readoutBubble},
            {"aboutPanel", &aboutPanel}};
}

void VelqAudioProcessorEditor::resized()
{
    // The width is stored so that the next editor can open at the same size. Passing no undo
    // manager keeps resizing out of the undo history.
    processor.apvts.state.setProperty(velq::editor::size::editorWidthKey,
                                      velq::editor::size::clampWidth(getWidth()), nullptr);

    const auto scale = juce::AffineTransform::scale((float)getWidth() / layout::designWidth);
    // Each child gets the same scale, so all bounds set below can stay in design units: at one and
    // a half times the design width, a child at x 100 appears at 150.
    for (auto& [name, child] : namedCanvasChildren())
        child->setTransform(scale);

    topBarArea = layout::topBar;
    placeTopBar();
    placeSecondBar();
    rack.setBounds(layout::rack);
    aboutPanel.setBounds(layout::aboutPanel);
    aboutPanel.toFront(false);
    placeRackChildren();
    applyZOrder();
}

void VelqAudioProcessorEditor::applyZOrder()
{
    // Each call puts its component above its siblings, so the last one wins: the About panel
    // covers the bubble, and the bubble covers the bars. Passing false leaves the keyboard focus
    // alone.
    vintageButton.toFront(false);
    satTypeButton.toFront(false);
    readoutBubble.toFront(false);
    aboutPanel.toFront(false);
}

void VelqAudioProcessorEditor::placeTopBar()
{
    prevPresetButton.setBounds(layout::prevPresetButton);
    presetButton.setBounds(layout::presetButton);
    nextPresetButton.setBounds(layout::nextPresetButton);
    savePresetButton.setBounds(layout::savePresetButton);
    bypassButton.setBounds(layout::bypassButton);
    aboutButton.setBounds(layout::aboutButton);
}

void VelqAudioProcessorEditor::placeSecondBar()
{
    const std::vector<layout::Group> groups{
        {{&inputLabel, 38}, {&inputTrimSlider, 30}},
        {{&eqLabel, 20}, {&eqModeSwitch, 96}, {&eqLinkButton, 56}},
        {{&satLabel, 26}, {&satModeSwitch, 96}, {&satLinkButton, 56}},
        {{&osRealtimeBox, 110}, {&osRenderBox, 104}},
        {{&autoGainButton, 84}}};
    // Returns the parts' bounds as one flat list. The loop below walks the groups in the same
    // order with a single running index, so part 0 of the second group takes entry 2.
    const auto bounds =
        layout::placeRow(groups, layout::rowX, layout::rowY, layout::rowWidth, layout::rowHeight);
    size_t i = 0;
    for (const auto& group : groups)
        for (const auto& part : group)
            part.component->setBounds(bounds[i++]);
}

void VelqAudioProcessorEditor::placeRackChildren()
{
    for (size_t s = 0; s < sides.size(); ++s)
    {
        // The first rectangle of each row belongs to side A and the second to side B, matching the
        // order of sides.
        for (const auto& knob : sideKnobs())
            (sides[s].*knob.slider).setBounds(knob.bounds[s]);
    }
    vuMeters[0].setBounds(layout::vuMeters[0]);
    vuMeters[1].setBounds(layout::vuMeters[1]);
    vintageButton.setBounds(layout::vintageButton);
    satTypeButton.setBounds(layout::satTypeButton);
}

void VelqAudioProcessorEditor::paint(juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved(g);
    // The editor itself has no transform, unlike its children, so its own painting is scaled here
    // to line up with them.
    g.addTransform(juce::AffineTransform::scale((float)getWidth() / layout::designWidth));
    g.fillAll(palette::background);
    g.setColour(palette::bar);
    g.fillRoundedRectangle(layout::topBar.toFloat(), layout::barCornerRadius);
    g.fillRoundedRectangle(layout::secondBar.toFloat(), layout::barCornerRadius);
    g.setColour(palette::ink);
    g.setFont(velq::ui::faceFont(productNameSize, true));
    g.drawText("velq", layout::productNameArea, juce::Justification::centredLeft, true);
}

void VelqAudioProcessorEditor::paintRack(juce::Graphics& g, int width, int height) const
{
    // Collects the bounds the controls really have rather than those in the table, so the
    // engraving follows the layout. The rack's transform already scales this painting, so the
    // bounds are passed on unchanged.
    velq::editor::faceplate::KnobBounds knobs;
    for (size_t s = 0; s < sides.size(); ++s)
        for (size_t k = 0; k < velq::editor::sideKnobCount; ++k)
            knobs.sides[s][k] = (sides[s].*sideKnobs()[k].slider).getBounds();
    knobs.meters = {vuMeters[0].getBounds(), vuMeters[1].getBounds()};
    velq::editor::faceplate::paintFaceplate(g, width, height, knobs);
}
