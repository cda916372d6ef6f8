// JUCE's X11 declarations (its window system and its dynamically loaded Xlib) come with
// juce_gui_basics.h on Linux when asked for before its first inclusion, so this file is
// compiled on its own rather than in a unity batch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddedWindowSizeHints.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#endif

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

#if JUCE_LINUX || JUCE_BSD
/** Whether the window's hints still hold a minimum size (JUCE's own bare hints do not). A
    window that is gone counts as holding them: there is nothing left to repair. */
bool hintsHoldTheLimits(::Display* display, ::Window window)
{
    auto& x11 = *juce::X11Symbols::getInstance();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    const auto status =
        x11.xGetWindowProperty(display, window, XA_WM_NORMAL_HINTS, 0, 1, False, XA_WM_SIZE_HINTS,
                               &type, &format, &items, &bytesLeft, &data);
    // The property begins with its flags.
    const bool holdsMinimum =
        status != Success || data == nullptr ||
        (format == 32 && items >= 1 && (*reinterpret_cast<long*>(data) & PMinSize) != 0);
    if (data != nullptr)
        x11.xFree(data);
    return holdsMinimum;
}
#endif
} // namespace

#if JUCE_LINUX || JUCE_BSD
class EmbeddedWindowSizeHints::HintsWatch final : private juce::Thread
{
public:
    HintsWatch(::Window watchedWindow, juce::WeakReference<EmbeddedWindowSizeHints> hintsOwner)
        : juce::Thread("VELQ size hints"), window(watchedWindow), owner(std::move(hintsOwner))
    {
        if (::pipe(wake) == 0)
            startThread(juce::Thread::Priority::low);
    }

    ~HintsWatch() override
    {
        signalThreadShouldExit();
        if (wake[1] >= 0)
        {
            const char stop = 0;
            [[maybe_unused]] const auto written = ::write(wake[1], &stop, 1);
        }
        stopThread(-1);
        for (const auto fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    ::Window getWindow() const noexcept { return window; }

private:
    void run() override
    {
        auto& x11 = *juce::X11Symbols::getInstance();
        auto* display = x11.xOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        x11.xSelectInput(display, window, PropertyChangeMask);
        // The first look, a round trip, also makes sure the server is telling us by now.
        if (!hintsHoldTheLimits(display, window))
            askForThem();
        pollfd waitFor[2]{{x11.xConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
        while (!threadShouldExit())
        {
            while (x11.xPending(display) > 0)
            {
                XEvent event;
                x11.xNextEvent(display, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NORMAL_HINTS &&
                    event.xproperty.state == PropertyNewValue &&
                    !hintsHoldTheLimits(display, window))
                    askForThem();
            }
            if (::poll(waitFor, 2, -1) < 0 && errno != EINTR)
                break;
        }
        x11.xCloseDisplay(display);
    }

    void askForThem()
    {
        juce::MessageManager::callAsync(
            [target = owner]
            {
                if (auto* hints = target.get())
                    hints->publish();
            });
    }

    const ::Window window;
    const juce::WeakReference<EmbeddedWindowSizeHints> owner;
    int wake[2]{-1, -1};
};
#else
class EmbeddedWindowSizeHints::HintsWatch
{
};
#endif

EmbeddedWindowSizeHints::EmbeddedWindowSizeHints(juce::Component& editorToWatch,
                                                 const juce::ComponentBoundsConstrainer& sizeLimits,
                                                 bool isEmbeddedByAnLv2Host)
    : juce::ComponentMovementWatcher(&editorToWatch), editor(editorToWatch), limits(sizeLimits),
      enabled(isEmbeddedByAnLv2Host)
{
    watchWindow();
    watchHints();
}

EmbeddedWindowSizeHints::~EmbeddedWindowSizeHints()
{
    hintsWatch.reset(); // its thread may not outlive what it calls back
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
    watchHints();
    publish();
}

void EmbeddedWindowSizeHints::watchHints()
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = watchedWindow != nullptr ? watchedWindow->getPeer() : nullptr;
    const auto window = peer != nullptr ? (::Window)peer->getNativeHandle() : ::Window{};
    if (hintsWatch != nullptr && hintsWatch->getWindow() == window)
        return;
    hintsWatch.reset();
    if (window != ::Window{} && juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
        hintsWatch = std::make_unique<HintsWatch>(window, this);
#endif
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
