#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace velq::editor
{
/** The size limits of an editor that an LV2 host embeds in a window of its own on X11.
    Such hosts (jalv, Ardour, through suil) size the editor's X window by that window's size
    hints, and take its minimum size from them. JUCE writes hints holding only the current
    size after every resize, which suil reads as the minimum: once enlarged, the editor could
    never be made smaller again. After every move, resize or new window this writes the
    editor's real minimum and maximum size (scaled like the editor) into the hints, keeping
    the current size. Elsewhere (other formats, other platforms, an editor that is a window
    of its own) it does nothing. */
class EmbeddedWindowSizeHints : private juce::ComponentMovementWatcher
{
public:
    EmbeddedWindowSizeHints(juce::Component& editor, const juce::ComponentBoundsConstrainer& limits,
                            bool isEmbeddedByAnLv2Host);
    ~EmbeddedWindowSizeHints() override;

    /** Writes the hints now (also done after every change of the window, and whenever the
        window's hints lost the limits: JUCE replaces them with the bare size whenever it
        places the window itself, and not every such time reaches the editor as a move or a
        resize, the window opening and the first paint after a pause among them). */
    void publish();

private:
    /** Told by the X server whenever the window's hints change, on a connection and a thread
        of its own, it reads them there and asks the message thread to write them again when
        they have lost the limits: the editor never waits on the server for this. */
    class HintsWatch;

    /** JUCE rewrites the hints whenever it moves or resizes the window itself, which comes
        after the editor's own resize: so the window is watched, not only the editor. */
    struct WindowWatcher : juce::ComponentListener
    {
        explicit WindowWatcher(EmbeddedWindowSizeHints& o) : owner(o) {}
        void componentMovedOrResized(juce::Component&, bool, bool) override { owner.publish(); }
        EmbeddedWindowSizeHints& owner;
    };

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override {}
    void watchWindow();
    void watchHints();

    juce::Component& editor;
    const juce::ComponentBoundsConstrainer& limits;
    const bool enabled;
    WindowWatcher windowWatcher{*this};
    juce::Component::SafePointer<juce::Component> watchedWindow;
    std::unique_ptr<HintsWatch> hintsWatch;

    JUCE_DECLARE_WEAK_REFERENCEABLE(EmbeddedWindowSizeHints)
};
} // namespace velq::editor
