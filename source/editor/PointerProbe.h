#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace velq::editor
{
/** What the editor's interaction logic asks about the mouse, the modifier keys and the
    clock. The desktop answers in a running editor; a test answers for a pointer that has
    no window to move over. */
class PointerProbe
{
public:
    virtual ~PointerProbe() = default;

    /** Millisecond counter; compared as unsigned differences, so a wrap does no harm. */
    virtual juce::uint32 nowMs() const = 0;
    virtual bool isControlDown() const = 0;
    virtual bool isAnyButtonDown() const = 0;
    virtual bool isButtonDownOn(const juce::Component&) const = 0;
    virtual bool isMouseOver(const juce::Component&, bool includeChildren) const = 0;
    virtual juce::Component* componentUnderMouse() const = 0;
    virtual juce::Point<float> screenPosition() const = 0;
};

/** The real mouse and keyboard, as the last events over a component and its children left
    them. Nothing here asks the window system: on X11 asking where the pointer is takes a
    round trip to the server, which waits behind whatever the server is drawing, and the
    editor's timer asks every tick. The pointer cannot move over the window without the
    window being told, so the last event's position is the answer such a round trip would
    give, one message-loop turn late at most. */
class DesktopPointerProbe final : public PointerProbe, private juce::MouseListener
{
public:
    explicit DesktopPointerProbe(juce::Component& watched);
    ~DesktopPointerProbe() override;

    juce::uint32 nowMs() const override;
    bool isControlDown() const override;
    bool isAnyButtonDown() const override;
    bool isButtonDownOn(const juce::Component&) const override;
    bool isMouseOver(const juce::Component&, bool includeChildren) const override;
    juce::Component* componentUnderMouse() const override;
    juce::Point<float> screenPosition() const override;

private:
    void follow(const juce::MouseEvent&);
    void mouseMove(const juce::MouseEvent& e) override { follow(e); }
    void mouseEnter(const juce::MouseEvent& e) override { follow(e); }
    void mouseExit(const juce::MouseEvent& e) override { follow(e); }
    void mouseDown(const juce::MouseEvent& e) override { follow(e); }
    void mouseDrag(const juce::MouseEvent& e) override { follow(e); }
    void mouseUp(const juce::MouseEvent& e) override { follow(e); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { follow(e); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        follow(e);
    }

    juce::Component::SafePointer<juce::Component> watched;
    // Kept in the coordinates of the window's top component rather than the screen's: an
    // embedded window learns where it lies on the screen only now and then (on X11 when the
    // pointer enters it), and the window is where the event and the check meet.
    juce::Component::SafePointer<juce::Component> window;
    juce::Point<float> lastPosition;
};

/** Forwards to the probe in use, the desktop's unless another was put in: lets a test or
    tool supply the pointer after the owner's parts took their reference. */
class SwitchablePointerProbe final : public PointerProbe
{
public:
    /** The desktop's probe follows the events over this component and its children. */
    explicit SwitchablePointerProbe(juce::Component& watchedComponent)
        : watched(watchedComponent), inner(std::make_unique<DesktopPointerProbe>(watched))
    {
    }

    void use(std::unique_ptr<PointerProbe> probe)
    {
        inner.reset();
        inner =
            probe != nullptr ? std::move(probe) : std::make_unique<DesktopPointerProbe>(watched);
    }

    juce::uint32 nowMs() const override { return inner->nowMs(); }
    bool isControlDown() const override { return inner->isControlDown(); }
    bool isAnyButtonDown() const override { return inner->isAnyButtonDown(); }
    bool isButtonDownOn(const juce::Component& c) const override
    {
        return inner->isButtonDownOn(c);
    }
    bool isMouseOver(const juce::Component& c, bool includeChildren) const override
    {
        return inner->isMouseOver(c, includeChildren);
    }
    juce::Component* componentUnderMouse() const override { return inner->componentUnderMouse(); }
    juce::Point<float> screenPosition() const override { return inner->screenPosition(); }

private:
    juce::Component& watched;
    std::unique_ptr<PointerProbe> inner;
};
} // namespace velq::editor
