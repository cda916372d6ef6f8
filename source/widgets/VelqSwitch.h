#pragma once

#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// Two-position segmented switch: a cream pill with two captions and a dark thumb that
// slides under the selected one. It holds no value of its own: the owner shows a
// position with setSelected and hears about the user's pick through onSelectionChange,
// so the parameter behind it stays the single source of truth.
class VelqSwitch : public juce::Component
{
public:
    VelqSwitch(const juce::String& leftCaption, const juce::String& rightCaption);
    ~VelqSwitch() override;

    // Called with the half the user picked, only when it differs from the shown one.
    std::function<void(int)> onSelectionChange;

    // 1 or more shows the right half, anything else the left half.
    void setSelected(int index);
    int getSelected() const noexcept { return selected; }

    juce::ToggleButton& getHalf(int index) { return *halves[static_cast<size_t>(index != 0)]; }

    // Current thumb bounds in switch coordinates (the halves draw their captions inverted
    // where it lies).
    juce::Rectangle<float> getThumbBounds() const noexcept { return thumb; }
    bool isSliding() const noexcept { return slideClock != nullptr; }

    void paint(juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

protected:
    // Seams for driving the slide without a display.
    virtual bool isOnScreen() const { return isShowing(); }
    virtual double nowMs() const { return juce::Time::getMillisecondCounterHiRes(); }
    void slideStep();

private:
    class SwitchHalf;

    void pick(int index);
    juce::Rectangle<float> selectedHalfBounds() const;
    void stopSlide();
    void snapThumb();

    std::array<std::unique_ptr<juce::ToggleButton>, 2> halves;
    int selected = 0;
    juce::Rectangle<float> thumb;
    juce::Rectangle<float> thumbFrom;
    double slideStartMs = 0.0;
    std::unique_ptr<juce::VBlankAttachment> slideClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelqSwitch)
};
