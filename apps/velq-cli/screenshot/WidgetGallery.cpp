/*
 * Paints short-lived widgets into a tall image and crops it to the part used. renderWidgetGallery
 * builds a Gallery over a scaled Graphics; its draw methods make a component, put it into one
 * state and hand a paint callback to GalleryCanvas::sample. The canvas keeps a running cursor, so
 * the order of calls is the order on the picture. Hover, press and focus are given as draw
 * arguments or component properties, since no component here receives real input. usedHeight must
 * come after the last sample, because it closes the open row.
 */
#include "screenshot/WidgetGallery.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"
#include "widgets/StyleFlags.h"
#include "widgets/VelqHardwareLookAndFeel.h"
#include "widgets/VelqReadoutBubble.h"
#include "widgets/VelqSwitch.h"

#include <functional>

namespace velq::cli
{
namespace gallery
{

namespace flags = velq::ui::flags;

const juce::Colour galleryBackground{0xFFD8CABD};
const juce::Colour captionColour{0xFF3A3430};

// Layout sizes are unscaled; the transform set in renderWidgetGallery applies `scale` to them.
constexpr int canvasWidth = 1180;
constexpr int margin = 24;
constexpr int sampleGap = 18;
constexpr int captionHeight = 18;
constexpr int titleHeight = 30;
// The image is allocated at this height before the used height is known. Anything laid out below
// it is cut off, so it must grow along with the gallery.
constexpr int maximumCanvasHeight = 4000;

// Components marked with this property draw as if they had keyboard focus: a headless
// gallery cannot give real focus to anything.
const juce::Identifier galleryFocus{"velqGalleryFocus"};

class GalleryLookAndFeel : public VelqHardwareLookAndFeel
{
protected:
    // Reads the property instead of the real focus, and only while showFocusOutlines is on, which
    // the Gallery constructor sets.
    bool showsFocusRing(const juce::Component& component) const override
    {
        return showFocusOutlines && flags::hasFlag(component, galleryFocus);
    }
};

// Lays samples out left to right in titled sections, wrapping at the canvas width.
class GalleryCanvas
{
public:
    GalleryCanvas(juce::Graphics& graphics) : g(graphics) {}

    // Closes the open row first, so that a title starts below the tallest sample before it.
    void section(const juce::String& title)
    {
        newRow();
        // The first title is still at y 24 and gets no extra space; later ones move down by 8.
        if (cursor.y > margin)
            cursor.y += 8;
        g.setColour(velq::ui::palette::ink);
        g.setFont(velq::ui::faceFont(20.0f, true));
        g.drawText(title, margin, cursor.y, canvasWidth - 2 * margin, titleHeight,
                   juce::Justification::centredLeft);
        cursor.y += titleHeight + 4;
    }

    // Draws one cell at the cursor, with the caption underneath, and moves the cursor right.
    // `draw` runs before this returns, so callers can capture their locals by reference, and it
    // paints from 0, 0.
    void sample(const juce::String& caption, int width, int height,
                const std::function<void(juce::Graphics&)>& draw)
    {
        // A narrow sample still gets 70 for its caption: a knob 44 wide moves the cursor by 70 +
        // 18 = 88.
        const auto cellWidth = juce::jmax(width, 70);
        // The right limit is 1180 - 24 = 1156. Samples 96 wide advance by 114, so the tenth spans
        // 1050 to 1146 and still fits; samples 170 wide wrap after six.
        if (cursor.x + cellWidth > canvasWidth - margin)
            newRow();

        {
            // The caption lies below the clipped area, so the origin and clip must be restored
            // before it is drawn.
            juce::Graphics::ScopedSaveState saved(g);
            g.setOrigin(cursor.x, cursor.y);
            g.reduceClipRegion(0, 0, width, height);
            draw(g);
        }

        g.setColour(captionColour);
        g.setFont(velq::ui::faceFont(13.0f, false));
        g.drawFittedText(caption, cursor.x, cursor.y + height + 3, cellWidth, captionHeight,
                         juce::Justification::centredLeft, 1, 0.7f);

        cursor.x += cellWidth + sampleGap;
        // The tallest sample sets the row height: 30 gives 30 + 18 + 6 = 54, and newRow adds the
        // gap of 18, so the next row starts 72 lower.
        rowHeight = juce::jmax(rowHeight, height + captionHeight + 6);
    }

    // The open row's height is not in the cursor yet, so the row is closed before the bottom
    // margin is added. A second call finds it closed and returns the same value.
    int usedHeight()
    {
        newRow();
        return cursor.y + margin;
    }

private:
    void newRow()
    {
        // A cursor at the margin means an empty row, so repeated calls add no blank space.
        if (cursor.x > margin)
            cursor.y += rowHeight + sampleGap;
        cursor.x = margin;
        rowHeight = 0;
    }

    juce::Graphics& g;
    juce::Point<int> cursor{margin, margin};
    int rowHeight = 0;
};

struct ButtonState
{
    const char* caption;
    bool on = false;
    bool highlighted = false;
    bool down = false;
    bool enabled = true;
    bool focused = false;
};

// Values are positional: on, highlighted, down, enabled, focused. The down states are highlighted
// too, as a mouse press happens with the pointer over the button.
const ButtonState buttonStates[] = {
    {"off"},
    {"off, highlighted", false, true},
    {"off, down", false, true, true},
    {"on", true},
    {"on, highlighted", true, true},
    {"on, down", true, true, true},
    {"off, disabled", false, false, false, false},
    {"on, disabled", true, false, false, false},
    {"off, focused", false, false, false, true, true},
    {"on, focused", true, false, false, true, true},
};

// Owns the look that the sample components point to. Those components are locals of the draw
// methods, so they are gone before `look` is destroyed, as JUCE requires.
class Gallery
{
public:
    explicit Gallery(juce::Graphics& graphics) : canvas(graphics) { look.showFocusOutlines = true; }

    // Sections appear from top to bottom in this order. Those with `{}` set no flag and show what
    // the look draws by default.
    void drawAll()
    {
        drawTextButtons("Flat bar (velqFlatBar)", {flags::flatBar}, "bypass", 96, 30);
        drawTextButtons("Flat bar with dropdown (velqFlatBar, velqDropdown)",
                        {flags::flatBar, flags::dropdown}, "Warm Bus Glue", 170, 30);
        // Sets both flags on one button to show which of them the look puts first; the rows before
        // and after show each style alone.
        drawTextButtons("Push button and flat bar together: drawn as flat bar",
                        {flags::pushButton, flags::flatBar}, "save", 96, 30);
        drawTextButtons("Push button (velqPushButton)", {flags::pushButton}, "Save", 96, 32);
        drawToggleButtons("Toggling push button (velqPushButton on a toggle)", {flags::pushButton},
                          "AutoGain", 110, 32);
        drawTextButtons("Saturation type selector (velqSatTypeSelector)", {flags::satTypeSelector},
                        "sat type", 130, 52);
        drawToggleButtons("Label, lamp and lever (plain toggle)", {}, "Vint.", 130, 34);
        drawTextButtons("Plain text button (no flag)", {}, "plain", 96, 30);
        drawSwitches();
        drawComboBoxes();
        drawKnobs();
        drawMenuTooltipAndBubble();
    }

    int usedHeight() { return canvas.usedHeight(); }

private:
    // Builds a new button for each entry of buttonStates, so nothing carries over from one sample
    // to the next.
    template <typename ButtonType>
    void drawButtonStates(const juce::String& title,
                          std::initializer_list<juce::Identifier> styleFlags,
                          const juce::String& text, int width, int height)
    {
        canvas.section(title);
        for (const auto& state : buttonStates)
        {
            ButtonType button(text);
            prepare(button, width, height, styleFlags);
            button.setToggleState(state.on, juce::dontSendNotification);
            button.setEnabled(state.enabled);
            button.getProperties().set(galleryFocus, state.focused);
            canvas.sample(state.caption, width, height,
                          [&](juce::Graphics& g)
                          {
                              // Highlighted and down go straight to the look, because these
                              // buttons get no mouse events. The branch has to be `if constexpr`:
                              // drawToggleButton takes a juce::ToggleButton, so that call would
                              // not compile for a TextButton.
                              if constexpr (std::is_same_v<ButtonType, juce::ToggleButton>)
                                  look.drawToggleButton(g, button, state.highlighted, state.down);
                              else
                                  look.drawButtonBackground(g, button, {}, state.highlighted,
                                                            state.down);
                          });
        }
    }

    void drawTextButtons(const juce::String& title,
                         std::initializer_list<juce::Identifier> styleFlags,
                         const juce::String& text, int width, int height)
    {
        drawButtonStates<juce::TextButton>(title, styleFlags, text, width, height);
    }

    void drawToggleButtons(const juce::String& title,
                           std::initializer_list<juce::Identifier> styleFlags,
                           const juce::String& text, int width, int height)
    {
        drawButtonStates<juce::ToggleButton>(title, styleFlags, text, width, height);
    }

    void drawSwitches()
    {
        canvas.section("Two-position switch (velqSwitchHalf captions)");
        struct SwitchState
        {
            const char* caption;
            int selected;
            bool hot;
            // The half to mark as focused, 0 or 1, or -1 for neither.
            int focusedHalf;
            bool enabled;
        };
        const SwitchState states[] = {
            {"l/r selected", 0, false, -1, true},      {"m/s selected", 1, false, -1, true},
            {"hover (previewHot)", 1, true, -1, true}, {"focus on l/r", 1, false, 0, true},
            {"focus on m/s", 1, false, 1, true},       {"disabled", 0, false, -1, false},
        };
        for (const auto& state : states)
        {
            VelqSwitch toggle("l/r", "m/s");
            prepare(toggle, 86, 28, {});
            toggle.setSelected(state.selected);
            toggle.getProperties().set(flags::previewHot, state.hot);
            toggle.setEnabled(state.enabled);
            // showsFocusRing tests the component it is given, so the mark goes on the half and not
            // on the switch.
            if (state.focusedHalf >= 0)
                toggle.getHalf(state.focusedHalf).getProperties().set(galleryFocus, true);
            // paintEntireComponent also paints child components, which a plain call to paint would
            // leave out.
            canvas.sample(state.caption, 86, 28,
                          [&](juce::Graphics& g) { toggle.paintEntireComponent(g, true); });
        }
    }

    void drawComboBoxes()
    {
        canvas.section("Combo boxes: flat bar, knob combo, selector, raised (no flag)");
        const juce::StringArray items{"render off", "render 2x", "render 4x", "render 8x"};

        // Makes, paints and discards one box; after the size come item count, selected index, hot,
        // down and enabled.
        const auto comboSample = [this, &items](const juce::String& caption,
                                                std::initializer_list<juce::Identifier> styleFlags,
                                                int width, int height, int itemCount, int selected,
                                                bool hot, bool down, bool enabled)
        {
            juce::ComboBox box;
            prepare(box, width, height, styleFlags);
            // Four names serve up to eight items: index 5 becomes items[1] with a star, "render 2x
            // *", under ID 6. IDs start at 1 because JUCE keeps 0 for no selection.
            for (int i = 0; i < itemCount; ++i)
                box.addItem(items[i % items.size()] + (i >= items.size() ? " *" : ""), i + 1);
            box.setSelectedItemIndex(selected, juce::dontSendNotification);
            box.getProperties().set(flags::previewHot, hot);
            box.setEnabled(enabled);
            canvas.sample(caption, width, height,
                          [&](juce::Graphics& g)
                          {
                              // This call paints the box itself; its children, such as the text
                              // label, are painted by the loop after it.
                              look.drawComboBox(g, width, height, down, 0, 0, 0, 0, box);
                              for (auto* child : box.getChildren())
                                  if (child->isVisible() && !child->getBounds().isEmpty())
                                  {
                                      // A child paints from its own 0, 0, so the origin moves to
                                      // its position and is restored before the next child.
                                      juce::Graphics::ScopedSaveState saved(g);
                                      g.setOrigin(child->getPosition());
                                      child->paintEntireComponent(g, true);
                                  }
                          });
        };

        comboSample("flat bar", {flags::flatBar}, 150, 30, 4, 1, false, false, true);
        comboSample("flat bar, hot", {flags::flatBar}, 150, 30, 4, 1, true, false, true);
        comboSample("flat bar, down", {flags::flatBar}, 150, 30, 4, 2, true, true, true);
        comboSample("flat bar, disabled", {flags::flatBar}, 150, 30, 4, 3, false, false, false);
        // The knob combos cover the first, an inner and the last of eight items, then a list with
        // a single item.
        comboSample("knob combo, 8 items, first", {flags::knobCombo}, 80, 80, 8, 0, false, false,
                    true);
        comboSample("knob combo, 8 items, 4th", {flags::knobCombo}, 80, 80, 8, 3, false, false,
                    true);
        comboSample("knob combo, 8 items, last", {flags::knobCombo}, 80, 80, 8, 7, false, false,
                    true);
        comboSample("knob combo, 1 item", {flags::knobCombo}, 80, 80, 1, 0, false, false, true);
        comboSample("selector, cream", {flags::satTypeSelector}, 130, 70, 2, 0, false, false, true);
        comboSample("selector, grit", {flags::satTypeSelector}, 130, 70, 2, 1, false, false, true);
        comboSample("raised", {}, 150, 32, 4, 0, false, false, true);
        comboSample("raised, down", {}, 150, 32, 4, 0, false, true, true);
        comboSample("raised, disabled", {}, 150, 32, 4, 0, false, false, false);
    }

    void drawKnobs()
    {
        struct KnobLook
        {
            const char* title;
            // drawKnob sets this property on each slider, so the row without a flag needs a name
            // as well and uses velqNoFlag.
            juce::Identifier flag;
            int size;
        };
        const KnobLook looks[] = {
            {"Large cream knob (velqLargeCreamKnob)", flags::largeCreamKnob, 120},
            {"Small cream knob (velqSmallCreamKnob)", flags::smallCreamKnob, 90},
            {"Knob combo on a slider (velqKnobCombo)", flags::knobCombo, 90},
            {"Top input knob (velqTopInputKnob)", flags::topInputKnob, 44},
            {"Dark knob (no flag)", juce::Identifier("velqNoFlag"), 90},
        };

        // Each look gets six samples: three positions, then hover, focus and text box, all at the
        // middle position.
        for (const auto& knobLook : looks)
        {
            canvas.section(knobLook.title);
            for (const double position : {0.0, 0.5, 1.0})
                drawKnob(knobLook.flag, knobLook.size, position, false, false, false,
                         "at " + juce::String(juce::roundToInt(position * 100)) + " %");
            drawKnob(knobLook.flag, knobLook.size, 0.5, true, false, false, "hover (previewHot)");
            drawKnob(knobLook.flag, knobLook.size, 0.5, false, true, false, "focused");
            drawKnob(knobLook.flag, knobLook.size, 0.5, false, false, true, "with text box");
        }
    }

    // The slider's own value is left alone. `position` goes to the look as the share of the way
    // from start angle to end angle, so 0.5 stands for the middle of the turn.
    void drawKnob(const juce::Identifier& flag, int size, double position, bool hot, bool focused,
                  bool textBox, const juce::String& caption)
    {
        juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag,
                            textBox ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox);
        // The text box adds 22 to the height: size 90 gives a sample 112 high, and the look is
        // passed that full height.
        const auto height = textBox ? size + 22 : size;
        prepare(slider, size, height, {flag});
        slider.getProperties().set(flags::previewHot, hot);
        slider.getProperties().set(galleryFocus, focused);
        const auto rotary = slider.getRotaryParameters();
        canvas.sample(caption, size, height,
                      [&](juce::Graphics& g)
                      {
                          look.drawRotarySlider(g, 0, 0, size, height, static_cast<float>(position),
                                                rotary.startAngleRadians, rotary.endAngleRadians,
                                                slider);
                      });
    }

    void drawMenuTooltipAndBubble()
    {
        canvas.section("Popup menu, tooltip and readout bubble");
        constexpr int menuWidth = 200;
        constexpr int itemHeight = 26;
        struct Item
        {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
        };
        const Item items[] = {
            {"Factory", false, true, false, false, true},
            {"User", false, true, true, false, true},
            {"", true, true, false, false, false},
            {"Warm Bus Glue (ticked)", false, true, false, true, false},
            {"Ticked and highlighted", false, true, true, true, false},
            {"Inactive item", false, false, false, false, false},
            {"Inactive, highlighted", false, false, true, false, false},
        };
        const auto border = look.getPopupMenuBorderSize();
        // Seven items of 26 make 182, plus the border above and below. The separator takes a full
        // item height too, so the last item ends where the bottom border begins.
        const auto menuHeight = 2 * border + itemHeight * static_cast<int>(std::size(items));
        canvas.sample("popup menu", menuWidth, menuHeight,
                      [&](juce::Graphics& g)
                      {
                          look.drawPopupMenuBackground(g, menuWidth, menuHeight);
                          int y = border;
                          for (const auto& item : items)
                          {
                              look.drawPopupMenuItem(
                                  g, {border, y, menuWidth - 2 * border, itemHeight},
                                  item.separator, item.active, item.highlighted, item.ticked,
                                  item.subMenu, item.text, {}, nullptr, nullptr);
                              y += itemHeight;
                          }
                      });

        const juce::String tip = "Loads the next preset.";
        // Only the width and height of the result are used; the position and the area just satisfy
        // the call.
        const auto tipBounds = look.getTooltipBounds(tip, {400, 400}, {0, 0, 1000, 1000});
        canvas.sample("tooltip", tipBounds.getWidth(), tipBounds.getHeight(),
                      [&](juce::Graphics& g)
                      { look.drawTooltip(g, tip, tipBounds.getWidth(), tipBounds.getHeight()); });

        // std::tuple deduces the literals as const char*, so the three entries share one type, as
        // the braced list needs. The bubble 14 wide is clipped to 14, while its caption still gets
        // a cell of 70.
        for (const auto& [caption, text, width] :
             {std::tuple{"bubble", "+3.5 dB", 96},
              {"bubble, long text", "Compensates saturation drive level", 150},
              {"bubble, narrow", "12.0 dB", 14}})
        {
            VelqReadoutBubble bubble;
            prepare(bubble, width, 31, {});
            bubble.text = text;
            canvas.sample(caption, width, 31,
                          [&](juce::Graphics& g) { bubble.paintEntireComponent(g, true); });
        }
    }

    // The look and the flags go on before setSize, because resizing makes JUCE widgets such as
    // ComboBox and Slider ask the look for their layout, which may depend on the flags.
    // setLookAndFeel does not take ownership of `look`.
    void prepare(juce::Component& component, int width, int height,
                 std::initializer_list<juce::Identifier> styleFlags)
    {
        component.setLookAndFeel(&look);
        for (const auto& flag : styleFlags)
            component.getProperties().set(flag, true);
        component.setSize(width, height);
        component.setVisible(true);
    }

    GalleryLookAndFeel look;
    GalleryCanvas canvas;
};

} // namespace gallery

// The needed height is known only after drawing, so a full canvas is made first: at scale 2 it is
// 2360 by 8000 pixels.
juce::Image renderWidgetGallery(float scale)
{
    const auto pixels = [scale](int size)
    { return juce::roundToInt(static_cast<float>(size) * scale); };

    using namespace gallery;
    juce::Image canvasImage(juce::Image::ARGB, pixels(canvasWidth), pixels(maximumCanvasHeight),
                            true);
    // The inner scope ends the Graphics before the image is read, so that all drawing has reached
    // it.
    int usedHeight = 0;
    {
        juce::Graphics g(canvasImage);
        g.fillAll(galleryBackground);
        g.addTransform(juce::AffineTransform::scale(scale));
        gallery::Gallery gallery(g);
        gallery.drawAll();
        usedHeight = gallery.usedHeight();
    }
    // The used height is unscaled and must be converted first: 1500 at scale 2 keeps 3000 pixel
    // rows.
    const auto height = juce::jmin(canvasImage.getHeight(), pixels(usedHeight));
    // A clipped image shares its source's pixels; the copy lets the tall canvas be freed.
    return canvasImage.getClippedImage({0, 0, canvasImage.getWidth(), height}).createCopy();
}

} // namespace velq::cli
