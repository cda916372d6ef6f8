#pragma once

#include "editor/LinkGroup.h"
#include "editor/PointerProbe.h"
#include "editor/TrimCompensation.h"
#include "editor/UndoableEditHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velq::editor
{
/** Which parameter each side's knobs show and which parameters a drag writes: linked
    groups (side "b"'s knobs bound to the "a" parameters), Control-drag mirroring between
    unlinked sides, and the input knob's Control-drag that compensates the output trims.
    The editor forwards its slider and mouse callbacks here. */
class LinkedSides
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    /** One side's knob of a group and the attachment member that binds it. */
    struct KnobBinding
    {
        juce::Slider* knob = nullptr;
        std::unique_ptr<SliderAttachment>* attachment = nullptr;
    };

    LinkedSides(juce::AudioProcessorValueTreeState& state, const PointerProbe& probe,
                const UndoableEditHooks& edits);
    ~LinkedSides();

    /** Registers the same grouped knob of both sides; its base name tells the group. */
    void addGroupedKnob(const juce::String& suffix, KnobBinding sideA, KnobBinding sideB);
    void setTrimKnobs(juce::Slider& input, juce::Slider& outputA, juce::Slider& outputB);

    /** Called with a side "b" knob after it was bound anew: a fresh attachment installs the
        parameter's own value texts, which the owner replaces with its own. */
    std::function<void(juce::Slider&)> onRebound;

    bool isLinked(LinkGroup group) const;
    /** Binds side "b"'s knobs of each group to "a" or "b" as the link switches say; a group
        with a knob being dragged waits for a later call. */
    void updateLinkedAttachments();
    /** Hands the L/M values of the group to the R/S parameters, as one undoable edit. */
    void unlinkGroupFromUi(LinkGroup group);
    void beginMirroredParameterGesture(const juce::String& parameterId);
    void endMirroredGestures();

    void sliderDragStarted(juce::Slider* slider);
    /** False while another, nested drag of the same knob still runs. */
    bool sliderDragEnded(juce::Slider* slider);
    void sliderValueChanged(juce::Slider* slider);
    /** The onValueChange handler of every grouped knob. */
    void mirrorValueChange(juce::Slider& knob);
    void mouseDrag(juce::Component* originalComponent);
    /** Control-double-click on the input knob: both output trims to 0 dB. */
    void resetOutputTrims();
    void captureTrimValues();

    bool isDragging(const juce::Slider* slider) const;
    const TrimValues& getLastTrimValues() const noexcept { return lastTrimValues; }
    bool isMirrorSuppressed() const noexcept { return mirrorSuppressed; }
    /** Set while the editor itself moves knobs (preset loading, undo). */
    void setMirrorSuppressed(bool suppressed) noexcept { mirrorSuppressed = suppressed; }
    int numMirroredGestures() const noexcept { return mirroredGestures.size(); }

private:
    struct GroupedKnob
    {
        juce::String suffix;
        LinkGroup group;
        std::array<KnobBinding, 2> sides;
    };
    struct Found
    {
        const GroupedKnob* entry;
        int side;
        juce::Slider& other() const { return *entry->sides[(size_t)(1 - side)].knob; }
    };

    std::optional<Found> find(const juce::Component* component) const;
    bool& appliedFlag(LinkGroup group);
    bool isGroupDragged(LinkGroup group) const;
    void rebind(const GroupedKnob& entry, bool linked);
    juce::String boundParameterId(int side, const juce::String& suffix) const;
    void finishMirroredFrequency(const Found& found);
    void openTrimGestures();
    template <typename Change> void whileSuppressed(Change&& change);

    juce::AudioProcessorValueTreeState& state;
    const PointerProbe& probe;
    const UndoableEditHooks& edits;
    std::vector<GroupedKnob> grouped;
    juce::Slider* inputTrim = nullptr;
    std::array<juce::Slider*, 2> outputTrims{};

    bool eqLinkApplied = false, satLinkApplied = false;
    std::map<const juce::Slider*, int> activeDrags;
    juce::Array<juce::AudioProcessorParameter*> mirroredGestures;
    bool mirrorSuppressed = false;
    TrimValues lastTrimValues{};

    JUCE_DECLARE_NON_COPYABLE(LinkedSides)
};
} // namespace velq::editor
