#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>
#include <vector>

namespace velq::editor
{
/** The musical parameters' normalised values, in the order of the identifiers taken. */
using EditState = std::vector<std::pair<juce::String, float>>;

/** The editor's own undo history of the edits made in its window. An edit runs from a
    press or drag start to the end of that gesture and is stored as the state before it;
    restoring writes only what differs, each parameter as a complete host gesture. */
class EditHistory
{
public:
    static constexpr size_t maxUndoSteps = 64;
    /** Normalised values closer than this count as unchanged. */
    static constexpr float valueTolerance = 1.0e-5f;

    EditHistory(juce::AudioProcessorValueTreeState& tree, juce::StringArray musicalParameterIds);

    EditState capturePluginEditState() const;
    static bool statesEqual(const EditState& a, const EditState& b);

    /** Starts an edit unless one is open or a restore is running; nested presses join. */
    void openEdit();
    /** Closes the open edit; records the state before it if anything changed. */
    void finishUndoableEdit();
    bool undoLastPluginEdit();
    bool redoLastPluginEdit();
    void restorePluginEditState(const EditState& target);

    /** Command/Control-Z undoes, with Shift redoes. False when the key is not ours or there
        was nothing to do, so the host still gets its own undo keys. */
    bool handleKeyPress(const juce::KeyPress& key);
    /** Command/Control-Z, with or without Shift. */
    static bool isUndoKey(const juce::KeyPress& key);

    bool isEditPending() const noexcept { return editPending; }
    bool isRestoring() const noexcept { return restoringEdit; }
    size_t undoSteps() const noexcept { return undoStack.size(); }
    size_t redoSteps() const noexcept { return redoStack.size(); }

    /** Run around every restore: the editor ends its mirrored gestures, keeps its knob
        handlers quiet and afterwards re-reads the trims and repaints. */
    std::function<void()> onRestoreStarting, onRestoreFinished;

private:
    /** Restores the newest state of from, keeping the present one on to. */
    bool stepBetween(std::vector<EditState>& from, std::vector<EditState>& to);

    juce::AudioProcessorValueTreeState& tree;
    const juce::StringArray musicalParameterIds;

    EditState pendingEditStart;
    bool editPending = false;
    bool restoringEdit = false;
    std::vector<EditState> undoStack; // oldest first
    std::vector<EditState> redoStack; // most recent last
};
} // namespace velq::editor
