// JUCE's X11 declarations (its window system and its dynamically loaded Xlib) come with
// juce_gui_basics.h on Linux when asked for before its first inclusion, so this file is
// compiled on its own rather than in a unity batch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddedWindowSizeHints.h"

namespace velq::editor
{
namespace
{
/** Replaces the window's size hints: the current size (as JUCE writes it) plus the limits,
    in physical pixels. Goes through JUCE's own connection, so it lands after JUCE's hints. */
void writeSizeHints(juce::ComponentPeer& peer, juce::Rectangle<int> current,
                    juce::Rectangle<int> minimum, juce::Rectangle<int> maximum)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;
    auto& x11 = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x11.xAllocSizeHints();
    if (hints == nullptr)
        return;
    hints->flags = USPosition | USSize | PMinSize | PMaxSize;
    hints->x = current.getX();
    hints->y = current.getY();
    hints->width = current.getWidth();
    hints->height = current.getHeight();
    hints->min_width = minimum.getWidth();
    hints->min_height = minimum.getHeight();
    hints->max_width = maximum.getWidth();
    hints->max_height = maximum.getHeight();
    x11.xSetWMNormalHints(windowSystem->getDisplay(), (::Window)peer.getNativeHandle(), hints);
    x11.xFree(hints);
    // Sent now: the host reads the hints when it lays its window out, not when JUCE next
    // happens to flush its connection.
    x11.xFlush(windowSystem->getDisplay());
#else
    juce::ignoreUnused(peer, current, minimum, maximum);
#endif
}

/** Whether the window's hints still hold a minimum size (JUCE's own bare hints do not). */
bool hintsHoldTheLimits(juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return true;
    auto& x11 = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    const auto status = x11.xGetWindowProperty(
        windowSystem->getDisplay(), (::Window)peer.getNativeHandle(), XA_WM_NORMAL_HINTS, 0, 1,
        False, XA_WM_SIZE_HINTS, &type, &format, &items, &bytesLeft, &data);
    // The property begins with its flags.
    const bool holdsMinimum = status == Success && data != nullptr && format == 32 && items >= 1 &&
                              (*reinterpret_cast<long*>(data) & PMinSize) != 0;
    if (data != nullptr)
        x11.xFree(data);
    return holdsMinimum;
#else
    juce::ignoreUnused(peer);
    return true;
#endif
}

// A quarter of a second at the editor's 16 ms timer: one round trip to the X server.
constexpr int ticksBetweenChecks = 15;
} // namespace

EmbeddedWindowSizeHints::EmbeddedWindowSizeHints(juce::Component& editorToWatch,
                                                 const juce::ComponentBoundsConstrainer& sizeLimits,
                                                 bool isEmbeddedByAnLv2Host)
    : juce::ComponentMovementWatcher(&editorToWatch), editor(editorToWatch), limits(sizeLimits),
      enabled(isEmbeddedByAnLv2Host)
{
    watchWindow();
}

EmbeddedWindowSizeHints::~EmbeddedWindowSizeHints()
{
    if (watchedWindow != nullptr)
        watchedWindow->removeComponentListener(&windowWatcher);
}

void EmbeddedWindowSizeHints::componentMovedOrResized(bool, bool)
{
    publish();
}

void EmbeddedWindowSizeHints::componentPeerChanged()
{
    watchWindow();
    publish();
}

void EmbeddedWindowSizeHints::watchWindow()
{
    auto* window = editor.getTopLevelComponent();
    if (!enabled || window == watchedWindow.getComponent())
        return;
    if (watchedWindow != nullptr)
        watchedWindow->removeComponentListener(&windowWatcher);
    watchedWindow = window == &editor ? nullptr : window;
    if (watchedWindow != nullptr)
        watchedWindow->addComponentListener(&windowWatcher);
}

void EmbeddedWindowSizeHints::keepPublished()
{
    if (!enabled || --ticksUntilCheck > 0)
        return;
    ticksUntilCheck = ticksBetweenChecks;
    auto* window = editor.getTopLevelComponent();
    auto* peer = window != &editor ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return;
    watchWindow();
    if (!hintsHoldTheLimits(*peer))
        publish();
}

void EmbeddedWindowSizeHints::publish()
{
    auto* window = editor.getTopLevelComponent();
    if (!enabled || window == &editor)
        return;
    auto* peer = window->getPeer();
    if (peer == nullptr)
        return;
    // The host window holds the editor, scaled by the host's scale factor.
    const auto inWindow = [&](int width, int height)
    {
        return (window->getLocalArea(&editor, juce::Rectangle<int>(width, height)).toFloat() *
                peer->getPlatformScaleFactor())
            .toNearestInt();
    };
    writeSizeHints(*peer,
                   (window->getBounds().toFloat() * peer->getPlatformScaleFactor()).toNearestInt(),
                   inWindow(limits.getMinimumWidth(), limits.getMinimumHeight()),
                   inWindow(limits.getMaximumWidth(), limits.getMaximumHeight()));
}
} // namespace velq::editor
