#pragma once

#include <functional>

namespace velq::editor
{
/** Where the editor's gestures open and close one undoable edit: a press in the editor, a
    knob's drag start, unlinking a group with its button and the saturation type click open
    one; the drag end, the unlink and the type click close it at once, a mouse release one
    message-loop turn later (so the control's own reaction to the release joins the edit).
    The undo history fills both in; until it does, edits are simply not recorded. Opening
    while an edit is open, or while an undo is being applied, must do nothing. */
struct UndoableEditHooks
{
    std::function<void()> open;
    std::function<void()> finish;

    void openEdit() const
    {
        if (open)
            open();
    }
    void finishEdit() const
    {
        if (finish)
            finish();
    }
};
} // namespace velq::editor
