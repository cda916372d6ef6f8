#include "editor/LinkedSides.h"

#include "processor/ParameterLayout.h"

namespace velq::editor
{
namespace
{
// The stepped frequency knobs report their value only on release, so they follow on
// screen during the drag and are written when it ends instead of through a gesture.
bool isShelfFrequency(const juce::String& suffix)
{
    return suffix == ids::lowFreq || suffix == ids::highFreq;
}

void setAsCompleteGesture(juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}
} // namespace

LinkedSides::LinkedSides(juce::AudioProcessorValueTreeState& s, const PointerProbe& p,
                         const UndoableEditHooks& e)
    : state(s), probe(p), edits(e)
{
}

LinkedSides::~LinkedSides()
{
    endMirroredGestures();
}

void LinkedSides::addGroupedKnob(const juce::String& suffix, KnobBinding sideA, KnobBinding sideB)
{
    const auto group = linkGroupOf(suffix);
    jassert(group.has_value() && sideA.knob != nullptr && sideB.knob != nullptr &&
            sideB.attachment != nullptr);
    if (group)
        grouped.push_back({suffix, *group, {sideA, sideB}});
}

void LinkedSides::setTrimKnobs(juce::Slider& input, juce::Slider& outputA, juce::Slider& outputB)
{
    inputTrim = &input;
    outputTrims = {&outputA, &outputB};
}

bool LinkedSides::isLinked(LinkGroup group) const
{
    const auto* raw = state.getRawParameterValue(linkParameterId(group));
    return raw != nullptr && isLinkedValue(raw->load());
}

bool LinkedSides::isDragging(const juce::Slider* slider) const
{
    return activeDrags.count(slider) != 0;
}

std::optional<LinkedSides::Found> LinkedSides::find(const juce::Component* component) const
{
    for (const auto& entry : grouped)
        for (int side = 0; side < 2; ++side)
            if (entry.sides[(size_t)side].knob == component)
                return Found{&entry, side};
    return std::nullopt;
}

bool& LinkedSides::appliedFlag(LinkGroup group)
{
    return group == LinkGroup::eq ? eqLinkApplied : satLinkApplied;
}

bool LinkedSides::isGroupDragged(LinkGroup group) const
{
    for (const auto& entry : grouped)
        if (entry.group == group)
            for (const auto& side : entry.sides)
                if (isDragging(side.knob))
                    return true;
    return false;
}

juce::String LinkedSides::boundParameterId(int side, const juce::String& suffix) const
{
    const auto group = linkGroupOf(suffix);
    const auto sideBShowsA = group && (*group == LinkGroup::eq ? eqLinkApplied : satLinkApplied);
    return ids::side(side == 0 || sideBShowsA ? 0 : 1, suffix.toRawUTF8());
}

template <typename Change> void LinkedSides::whileSuppressed(Change&& change)
{
    const auto previous = mirrorSuppressed;
    mirrorSuppressed = true;
    change();
    mirrorSuppressed = previous;
}

//==============================================================================
void LinkedSides::updateLinkedAttachments()
{
    for (auto group : {LinkGroup::eq, LinkGroup::sat})
    {
        const auto linked = isLinked(group);
        auto& applied = appliedFlag(group);
        // A change during a drag is postponed, never dropped: the timer asks again.
        if (linked == applied || isGroupDragged(group))
            continue;
        for (const auto& suffix : linkGroupSuffixes(group))
            for (const auto& entry : grouped)
                if (entry.suffix == suffix)
                    rebind(entry, linked);
        applied = linked;
    }
}

void LinkedSides::rebind(const GroupedKnob& entry, bool linked)
{
    const auto& sideB = entry.sides[1];
    sideB.attachment->reset();
    *sideB.attachment = std::make_unique<SliderAttachment>(
        state, ids::side(linked ? 0 : 1, entry.suffix.toRawUTF8()), *sideB.knob);
    if (onRebound)
        onRebound(*sideB.knob);
}

void LinkedSides::unlinkGroupFromUi(LinkGroup group)
{
    edits.openEdit();
    const auto& suffixes = linkGroupSuffixes(group);
    std::vector<float> values;
    for (const auto& suffix : suffixes)
    {
        const auto* sideA = state.getParameter(ids::side(0, suffix.toRawUTF8()));
        values.push_back(sideA != nullptr ? sideA->getValue() : 0.0f);
    }
    for (int i = 0; i < suffixes.size(); ++i)
        if (auto* sideB = state.getParameter(ids::side(1, suffixes[i].toRawUTF8())))
            setAsCompleteGesture(*sideB, values[(size_t)i]);
    edits.finishEdit();
}

void LinkedSides::beginMirroredParameterGesture(const juce::String& parameterId)
{
    auto* parameter = state.getParameter(parameterId);
    if (parameter == nullptr || mirroredGestures.contains(parameter))
        return;
    parameter->beginChangeGesture();
    mirroredGestures.add(parameter);
}

void LinkedSides::endMirroredGestures()
{
    for (auto* parameter : mirroredGestures)
        parameter->endChangeGesture();
    mirroredGestures.clear();
}

//==============================================================================
void LinkedSides::sliderDragStarted(juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    ++activeDrags[slider];
    edits.openEdit();

    if (probe.isControlDown())
        if (const auto found = find(slider))
            if (!isLinked(found->entry->group) && !isShelfFrequency(found->entry->suffix))
                beginMirroredParameterGesture(
                    ids::side(1 - found->side, found->entry->suffix.toRawUTF8()));

    if (slider == inputTrim)
        captureTrimValues();
}

void LinkedSides::mirrorValueChange(juce::Slider& knob)
{
    const auto found = find(&knob);
    if (!found || !isDragging(&knob) || isLinked(found->entry->group) || !probe.isControlDown() ||
        mirrorSuppressed)
        return;
    // The other knob's attachment writes its own parameter, inside the mirrored gesture.
    whileSuppressed([&] { found->other().setValue(knob.getValue(), juce::sendNotificationSync); });
}

void LinkedSides::mouseDrag(juce::Component* originalComponent)
{
    const auto found = find(originalComponent);
    if (!found || !isShelfFrequency(found->entry->suffix))
        return;
    if (!isLinked(LinkGroup::eq) && !probe.isControlDown())
        return;
    const auto& knob = *found->entry->sides[(size_t)found->side].knob;
    whileSuppressed([&] { found->other().setValue(knob.getValue(), juce::dontSendNotification); });
}

bool LinkedSides::sliderDragEnded(juce::Slider* slider)
{
    if (slider == nullptr)
        return false;
    if (const auto it = activeDrags.find(slider); it != activeDrags.end())
    {
        if (--it->second > 0)
            return false;
        activeDrags.erase(it);
    }

    if (const auto found = find(slider); found && isShelfFrequency(found->entry->suffix))
        finishMirroredFrequency(*found);
    endMirroredGestures();
    edits.finishEdit();
    return true;
}

void LinkedSides::finishMirroredFrequency(const Found& found)
{
    if (isLinked(LinkGroup::eq))
        return;
    auto& other = found.other();
    const auto otherSide = 1 - found.side;
    auto* parameter = state.getParameter(ids::side(otherSide, found.entry->suffix.toRawUTF8()));
    if (parameter == nullptr)
        return;
    if (probe.isControlDown())
    {
        setAsCompleteGesture(*parameter, parameter->convertTo0to1((float)other.getValue()));
        return;
    }
    // Control let go before the release: the other knob followed on screen but its
    // parameter keeps its value, so the knob shows that value again.
    whileSuppressed(
        [&] {
            other.setValue(parameter->convertFrom0to1(parameter->getValue()),
                           juce::dontSendNotification);
        });
}

//==============================================================================
void LinkedSides::captureTrimValues()
{
    if (inputTrim == nullptr)
        return;
    lastTrimValues = {inputTrim->getValue(), outputTrims[0]->getValue(),
                      outputTrims[1]->getValue()};
}

// The trims' attachments write without gestures of their own; a host recording touch
// automation should see the compensation framed like any other edit.
void LinkedSides::openTrimGestures()
{
    for (int side = 0; side < 2; ++side)
        beginMirroredParameterGesture(boundParameterId(side, ids::outputTrim));
}

void LinkedSides::sliderValueChanged(juce::Slider* slider)
{
    if (slider == nullptr || slider != inputTrim)
        return;
    const auto delta = slider->getValue() - lastTrimValues[0];
    if (!isDragging(slider) || !probe.isButtonDownOn(*slider) || !probe.isControlDown() ||
        delta == 0.0)
        return;

    openTrimGestures();
    const auto trims =
        compensatedOutputTrims(lastTrimValues, slider->getValue(),
                               {outputTrims[0]->getRange(), outputTrims[1]->getRange()});
    whileSuppressed(
        [&]
        {
            outputTrims[0]->setValue(trims[0], juce::sendNotificationSync);
            outputTrims[1]->setValue(trims[1], juce::sendNotificationSync);
        });
}

void LinkedSides::resetOutputTrims()
{
    if (inputTrim == nullptr)
        return;
    openTrimGestures();
    whileSuppressed(
        [&]
        {
            for (auto* trim : outputTrims)
                trim->setValue(0.0, juce::sendNotificationSync);
        });
    if (!isDragging(inputTrim))
        endMirroredGestures();
    lastTrimValues = {inputTrim->getValue(), 0.0, 0.0};
}
} // namespace velq::editor
