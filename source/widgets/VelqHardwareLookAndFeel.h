#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// Hardware-rack appearance of the editor: flat cream bars, photographic cream knobs,
// lamp-and-lever selectors and ink-on-cream menus and tooltips. Controls pick their look
// through the style flags in widgets/StyleFlags.h.
class VelqHardwareLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelqHardwareLookAndFeel();
    ~VelqHardwareLookAndFeel() override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted,
                              bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    // Shows the menu below the target in the target's look. The callback gets the chosen
    // item id (0 when dismissed), and is never called once the target has been deleted.
    static void showMenuUnder(juce::PopupMenu menu, juce::Component& target,
                              std::function<void(int)> onResult);

    // The completion showMenuUnder hands to the menu: forwards the result only while the
    // target still exists and a callback is set.
    static std::function<void(int)> makeMenuCompletion(juce::Component& target,
                                                       std::function<void(int)> onResult);

    // Focus rings on the focused flat bar, switch half or top input knob; the editor turns
    // them on for keyboard navigation and off on a mouse press.
    bool showFocusOutlines = false;

protected:
    // Whether the component gets its focus ring now.
    virtual bool showsFocusRing(const juce::Component&) const;

private:
    juce::Rectangle<float> drawFlatBarField(juce::Graphics&, juce::Component&, bool on,
                                            bool highlighted, bool down) const;
    void drawFlatBarButton(juce::Graphics&, juce::Button&, bool on, bool highlighted,
                           bool down) const;
    void drawSwitchHalf(juce::Graphics&, juce::ToggleButton&) const;
    void drawTopInputKnob(juce::Graphics&, juce::Slider&, float angle) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelqHardwareLookAndFeel)
};
