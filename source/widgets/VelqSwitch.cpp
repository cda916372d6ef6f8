/*
 * Draws a two-position switch and animates its thumb, while leaving the decision about the
 * position to the owner. A click on a half reaches pick, which informs the owner and then puts
 * both halves back in line with the stored selection; that selection changes in setSelected alone.
 * On screen, setSelected starts a display-synchronised callback to slideStep, which moves the
 * thumb until the time is up. A resize, a visibility change or leaving the screen drops that
 * callback and snaps the thumb to the selected half, so the halves' bounds must be set before the
 * thumb is placed.
 */
#include "widgets/VelqSwitch.h"

#include "widgets/Palette.h"
#include "widgets/PointerOver.h"
#include "widgets/StyleFlags.h"

namespace velq::ui::switchLook
{

// JUCE applies a radio group among the children of one parent, so several switches can use the
// same id without unchecking each other's halves.
constexpr int radioGroup = 1;
constexpr double slideDurationMs = 120.0;
constexpr float pillCorner = 5.0f;
const juce::Colour& pillColour = palette::cream;
const juce::Colour& thumbColour = palette::ink;

// Starts fast and settles slowly: halfway through the time, t = 0.5 gives 1 - 0.125 = 0.875 of the
// distance.
float easeOutCubic(double t)
{
    const auto remaining = 1.0 - t;
    return static_cast<float>(1.0 - remaining * remaining * remaining);
}

} // namespace velq::ui::switchLook

// One position of the switch: a radio toggle that screen readers see as a radio button.
class VelqSwitch::SwitchHalf : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        class Handler : public juce::AccessibilityHandler
        {
        public:
            explicit Handler(SwitchHalf& halfToUse)
                : AccessibilityHandler(halfToUse, juce::AccessibilityRole::radioButton,
                                       makeActions(halfToUse)),
                  half(halfToUse)
            {
            }

            juce::AccessibleState getCurrentState() const override
            {
                // Checkable is set in both states, so that an unselected half is announced as
                // unchecked and not as something that can't be checked.
                auto state = AccessibilityHandler::getCurrentState().withCheckable();
                return half.getToggleState() ? state.withChecked() : state;
            }

        private:
            static juce::AccessibilityActions makeActions(SwitchHalf& half)
            {
                // Calls onClick directly, so the toggle state hasn't changed beforehand as it has
                // after a mouse click; pick sets both halves itself and works either way. The test
                // is needed because calling an empty std::function throws.
                auto runClick = [&half]
                {
                    if (half.onClick)
                        half.onClick();
                };
                return juce::AccessibilityActions()
                    .addAction(juce::AccessibilityActionType::press, runClick)
                    .addAction(juce::AccessibilityActionType::toggle, runClick);
            }

            SwitchHalf& half;
        };

        return std::make_unique<Handler>(*this);
    }
};

VelqSwitch::VelqSwitch(const juce::String& leftCaption, const juce::String& rightCaption)
{
    using namespace velq::ui::switchLook;
    const juce::String captions[] = {leftCaption, rightCaption};
    for (int index = 0; index < 2; ++index)
    {
        auto half = std::make_unique<SwitchHalf>(captions[index]);
        half->getProperties().set(velq::ui::flags::switchHalf, true);
        half->setRadioGroupId(radioGroup);
        half->setClickingTogglesState(true);
        half->addMouseListener(this, false);
        half->onClick = [this, index] { pick(index); };
        addAndMakeVisible(*half);
        halves[static_cast<size_t>(index)] = std::move(half);
    }
    // Agrees with the initial selected of 0. The thumb stays empty until resized gives the halves
    // their bounds.
    halves[0]->setToggleState(true, juce::dontSendNotification);
}

VelqSwitch::~VelqSwitch()
{
    // The slide callback reads the halves, so it has to be gone before they are destroyed.
    stopSlide();
    halves[1].reset();
    halves[0].reset();
}

void VelqSwitch::pick(int index)
{
    using namespace velq::ui::switchLook;
    // The owner may call setSelected from inside this callback, which is why selected is read
    // again afterwards. With 0 shown and a click on the right half, an owner that accepts leaves 1
    // selected; one that does nothing gets the left half checked again.
    if (index != selected && onSelectionChange)
        onSelectionChange(index);
    // The halves always return to what the owner shows now; a pick only moves the switch
    // when the owner calls setSelected with it.
    setSelected(selected);
}

void VelqSwitch::setSelected(int index)
{
    using namespace velq::ui::switchLook;
    // Keeps selected at 0 or 1, because selectedHalfBounds uses it as an array index.
    const int position = index >= 1 ? 1 : 0;
    // Done before the early return below: pick relies on it to undo the toggle of a click when the
    // position stays the same.
    halves[0]->setToggleState(position == 0, juce::dontSendNotification);
    halves[1]->setToggleState(position == 1, juce::dontSendNotification);

    if (position == selected)
        return;
    selected = position;

    if (isOnScreen() && getWidth() > 0 && getHeight() > 0)
    {
        // The slide starts wherever the thumb is now, so a change of direction halfway doesn't
        // make it jump. It gets the full duration again, and a clock that is already running is
        // kept.
        thumbFrom = thumb;
        slideStartMs = nowMs();
        if (slideClock == nullptr)
            slideClock = std::make_unique<juce::VBlankAttachment>(this, [this] { slideStep(); });
    }
    else
    {
        stopSlide();
        snapThumb();
    }
    repaint();
}

void VelqSwitch::slideStep()
{
    using namespace velq::ui::switchLook;
    // Hiding a parent takes the switch off screen without a call to visibilityChanged, so the
    // slide has to check for itself.
    if (!isOnScreen())
    {
        stopSlide();
        snapThumb();
        repaint();
        return;
    }

    // Progress follows elapsed time and not the number of frames, so skipped frames don't lengthen
    // the slide. From x = 1 to x = 50, 60 ms gives t = 0.5 and x = 1 + 49 * 0.875 = 43.875.
    const auto t = juce::jlimit(0.0, 1.0, (nowMs() - slideStartMs) / slideDurationMs);
    if (t >= 1.0)
    {
        stopSlide();
        snapThumb();
        repaint();
        return;
    }

    const auto e = easeOutCubic(t);
    const auto target = selectedHalfBounds();
    thumb = {thumbFrom.getX() + (target.getX() - thumbFrom.getX()) * e, target.getY(),
             thumbFrom.getWidth() + (target.getWidth() - thumbFrom.getWidth()) * e,
             target.getHeight()};
    repaint();
}

juce::Rectangle<float> VelqSwitch::selectedHalfBounds() const
{
    using namespace velq::ui::switchLook;
    return halves[static_cast<size_t>(selected)]->getBounds().toFloat();
}

void VelqSwitch::stopSlide()
{
    using namespace velq::ui::switchLook;
    slideClock.reset();
}

void VelqSwitch::snapThumb()
{
    using namespace velq::ui::switchLook;
    thumb = selectedHalfBounds();
}

void VelqSwitch::paint(juce::Graphics& g)
{
    using namespace velq::ui::switchLook;
    const bool hot = velq::ui::isPointerOver(*this, true) ||
                     velq::ui::flags::hasFlag(*this, velq::ui::flags::previewHot);
    g.setColour(hot ? juce::Colours::white : pillColour);
    g.fillRoundedRectangle(getLocalBounds().toFloat().reduced(1.0f), pillCorner);
    // Child components paint after their parent, so the halves' captions land on top of the thumb.
    g.setColour(thumbColour);
    g.fillRoundedRectangle(thumb, pillCorner);
}

void VelqSwitch::resized()
{
    using namespace velq::ui::switchLook;
    // Leaves a one-pixel border, and the right half takes the odd pixel: a width of 101 gives 99
    // inside, split into 49 and 50. Below two pixels the halves become empty instead of negative.
    const auto innerWidth = juce::jmax(getWidth() - 2, 0);
    const auto innerHeight = juce::jmax(getHeight() - 2, 0);
    const auto leftWidth = innerWidth / 2;
    halves[0]->setBounds(1, 1, leftWidth, innerHeight);
    halves[1]->setBounds(1 + leftWidth, 1, innerWidth - leftWidth, innerHeight);

    // Layout changes never animate.
    stopSlide();
    snapThumb();
}

void VelqSwitch::visibilityChanged()
{
    using namespace velq::ui::switchLook;
    stopSlide();
    snapThumb();
}

// Also runs for the halves, since the constructor adds the switch as their mouse listener; paint
// then works out the hover colour anew.
void VelqSwitch::mouseEnter(const juce::MouseEvent&)
{
    using namespace velq::ui::switchLook;
    repaint();
}

void VelqSwitch::mouseExit(const juce::MouseEvent&)
{
    using namespace velq::ui::switchLook;
    repaint();
}
