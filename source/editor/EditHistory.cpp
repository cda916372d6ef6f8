/*
 * Keeps undo and redo as whole snapshots of the musical parameters. openEdit takes a snapshot,
 * finishUndoableEdit stores it if the values have since moved, and undo and redo swap the present
 * state with the newest one on their stack. While a restore runs, restoringEdit stops openEdit
 * from recording it as a new edit.
 */
#include "EditHistory.h"

#include <cmath>

namespace velq::editor
{
namespace
{
bool sameValue(float a, float b)
{
    return std::abs(a - b) <= EditHistory::valueTolerance;
}

// The pointer refers into state and lasts only while that vector is unchanged; null means the id
// is absent.
const std::pair<juce::String, float>* findEntry(const EditState& state, const juce::String& id)
{
    for (const auto& entry : state)
        if (entry.first == id)
            return &entry;
    return nullptr;
}
} // namespace

EditHistory::EditHistory(juce::AudioProcessorValueTreeState& parameterTree,
                         juce::StringArray musicalIds)
    : tree(parameterTree), musicalParameterIds(std::move(musicalIds))
{
}

EditState EditHistory::capturePluginEditState() const
{
    EditState state;
    state.reserve((size_t)musicalParameterIds.size());
    // Ids the tree does not know are skipped, so a state can be shorter than the id list.
    for (const auto& id : musicalParameterIds)
        if (auto* parameter = tree.getParameter(id))
            state.emplace_back(id, parameter->getValue());
    return state;
}

bool EditHistory::statesEqual(const EditState& a, const EditState& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || !sameValue(a[i].second, b[i].second))
            return false;
    return true;
}

void EditHistory::openEdit()
{
    // A nested press keeps the first snapshot, so the whole gesture becomes one step.
    if (restoringEdit || editPending)
        return;
    pendingEditStart = capturePluginEditState();
    editPending = true;
}

void EditHistory::finishUndoableEdit()
{
    if (!editPending)
        return;
    editPending = false;
    // An edit that ends where it began leaves both stacks alone, so redo stays available.
    if (!statesEqual(pendingEditStart, capturePluginEditState()))
    {
        undoStack.push_back(std::move(pendingEditStart));
        redoStack.clear();
        // The 65th step pushes out the oldest.
        if (undoStack.size() > maxUndoSteps)
            undoStack.erase(undoStack.begin());
    }
    // The vector may have been moved from; clearing puts it in a known state.
    pendingEditStart.clear();
}

bool EditHistory::undoLastPluginEdit()
{
    return stepBetween(undoStack, redoStack);
}

bool EditHistory::redoLastPluginEdit()
{
    // No limit on the way back: a redo only returns a state an undo took.
    return stepBetween(redoStack, undoStack);
}

bool EditHistory::stepBetween(std::vector<EditState>& from, std::vector<EditState>& to)
{
    // Must come before the empty test: an edit still open becomes the step to undo, or, if it
    // changed anything, empties the redo stack.
    finishUndoableEdit();
    if (from.empty())
        return false;
    auto target = std::move(from.back());
    from.pop_back();
    // Captured before restoring. After an edit from A to B, undo takes A off and puts B on the
    // redo stack.
    to.push_back(capturePluginEditState());
    restorePluginEditState(target);
    return true;
}

void EditHistory::restorePluginEditState(const EditState& target)
{
    // The earlier value is put back at the end, so a nested restore does not clear the flag for
    // the outer one.
    const auto wasRestoring = std::exchange(restoringEdit, true);
    if (onRestoreStarting)
        onRestoreStarting();

    // Read after the start callback, so changes made there are compared as well.
    const auto current = capturePluginEditState();
    for (const auto& [id, value] : target)
    {
        const auto* now = findEntry(current, id);
        if (now != nullptr && sameValue(now->second, value))
            continue;
        if (auto* parameter = tree.getParameter(id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(value);
            parameter->endChangeGesture();
        }
    }

    if (onRestoreFinished)
        onRestoreFinished();
    // Reset after the finish callback, which therefore still sees isRestoring as true.
    restoringEdit = wasRestoring;
}

bool EditHistory::isUndoKey(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // The key code may be either case, so it is folded before comparing.
    const auto isZ =
        juce::CharacterFunctions::toLowerCase((juce::juce_wchar)key.getKeyCode()) == 'z';
    return isZ && (mods.isCommandDown() || mods.isCtrlDown());
}

bool EditHistory::handleKeyPress(const juce::KeyPress& key)
{
    if (!isUndoKey(key))
        return false;
    return key.getModifiers().isShiftDown() ? redoLastPluginEdit() : undoLastPluginEdit();
}
} // namespace velq::editor
