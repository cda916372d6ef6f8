/*
 * Draws the plug-in's controls in component-local pixels. The button, combo box and slider
 * overrides test the component's style flags in a fixed order; the first match picks a drawing
 * helper, and a default look follows when none is set. Helpers are free functions in hardwareLook,
 * except those that depend on the focus setting, which are members. Flat bars share
 * drawFlatBarField, push buttons share drawPushBody, and the picture knobs share drawKnobPicture.
 * Label placement and tooltip sizes are computed apart from the drawing, so their insets and fonts
 * have to match it.
 */
#include "widgets/VelqHardwareLookAndFeel.h"

#include "widgets/Fonts.h"
#include "widgets/KnobImages.h"
#include "widgets/LookGeometry.h"
#include "widgets/Palette.h"
#include "widgets/PointerOver.h"
#include "widgets/StyleFlags.h"
#include "widgets/VelqSwitch.h"

#include "processor/ParameterLayout.h"

namespace velq::ui::hardwareLook
{

using velq::ui::faceFont;
using velq::ui::flags::hasFlag;
namespace flags = velq::ui::flags;

using namespace velq::ui::palette;

constexpr float barCorner = 5.0f;
constexpr float focusLine = 1.5f;
// On ink the ring lies deeper, so dark shows on both sides of the light line. On cream the inset
// is half of focusLine, so the stroke's outer edge meets the field's edge.
constexpr float focusInsetOnInk = 2.5f;
constexpr float focusInsetOnCream = 0.75f;
constexpr float flatBarFontSize = 15.0f;
constexpr float pushFontSize = 15.8f;
constexpr float selectorFontSize = 20.0f;
constexpr float menuFontSize = 16.0f;
constexpr float tooltipFontSize = 16.5f;
constexpr float minimumTextScale = 0.8f;
constexpr float hoverBrightening = 0.25f;
constexpr float lampDownBrightening = 0.08f;
constexpr int comboMenuItemHeight = 26;
constexpr int menuBorder = 4;

// Factors from the knob's diameter to the side of its square picture: a large knob of 100 pixels
// is drawn from a picture 118 wide.
constexpr float largeKnobScale = 1.18f;
constexpr float smallKnobScale = 1.08f;
constexpr float knobComboScale = 1.1f;

juce::Colour blackAlpha(juce::uint8 alpha)
{
    // Only the top byte is set, so red, green and blue stay 0: 0x6B becomes 0x6B000000.
    return juce::Colour(static_cast<juce::uint32>(alpha) << 24);
}

juce::Colour whiteAlpha(juce::uint8 alpha)
{
    // The uint8 type picks the overload that counts alpha from 0 to 255; a float would be read as
    // 0 to 1.
    return juce::Colours::white.withAlpha(alpha);
}

void strokeFocusRing(juce::Graphics& g, juce::Rectangle<float> field, bool onInk)
{
    g.setColour(onInk ? cream : inkSoft);
    g.drawRoundedRectangle(field.reduced(onInk ? focusInsetOnInk : focusInsetOnCream), barCorner,
                           focusLine);
}

// Vertical gradient from the top centre to the bottom centre of the face.
void fillGradientFace(juce::Graphics& g, juce::Rectangle<float> face, juce::Colour top,
                      juce::Colour bottom, float corner)
{
    // The gradient follows the face that is passed in, so a moved or shrunken face still runs
    // through the full range from top to bottom.
    g.setGradientFill(juce::ColourGradient(top, face.getCentreX(), face.getY(), bottom,
                                           face.getCentreX(), face.getBottom(), false));
    g.fillRoundedRectangle(face, corner);
}

// --- Push buttons --------------------------------------------------------------------

struct PushFace
{
    // Where the face really went. The pressed face is smaller and lower, so edges and text must be
    // placed on this and not on the component's bounds.
    juce::Rectangle<float> face;
};

PushFace drawPushBody(juce::Graphics& g, int w, int h, bool pressed, juce::Colour top,
                      juce::Colour bottom)
{
    // Leaves room for the shadow; the lower limit of 0 keeps very small buttons from getting
    // negative sizes.
    const auto size = juce::Point<float>(juce::jmax(0.0f, static_cast<float>(w) - 2.0f),
                                         juce::jmax(0.0f, static_cast<float>(h) - 4.0f));
    const auto shadow = juce::Rectangle<float>(1.0f, pressed ? 3.0f : 5.0f, size.x, size.y);
    g.setColour(blackAlpha(pressed ? 0x3D : 0x6B));
    g.fillRoundedRectangle(shadow, 4.0f);

    // Raised, the shadow lies 3 pixels below the face. Pressed, the face sinks by 1.5 pixels and
    // shrinks by 1.6 while the shadow moves up, so only about 1 pixel of it shows at the bottom.
    const auto face = pressed ? juce::Rectangle<float>(1.8f, 3.5f, juce::jmax(0.0f, size.x - 1.6f),
                                                       juce::jmax(0.0f, size.y - 1.6f))
                              : juce::Rectangle<float>(1.0f, 2.0f, size.x, size.y);
    fillGradientFace(g, face, top, bottom, 4.0f);
    return {face};
}

void drawPushText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> face,
                  bool enabled, float horizontalInset)
{
    g.setColour(enabled ? ink : inkPushDisabled);
    g.setFont(faceFont(pushFontSize, true));
    // The inset is cut to whole pixels and taken off both sides; text that is still too long ends
    // in an ellipsis.
    g.drawText(text, face.toNearestInt().reduced(static_cast<int>(horizontalInset), 0),
               juce::Justification::centred, true);
}

void drawPushButtonLook(juce::Graphics& g, juce::Button& button, bool down)
{
    // There is no hover look here; only the pressed state changes the colours and the position of
    // the face.
    const auto [face] =
        drawPushBody(g, button.getWidth(), button.getHeight(), down, down ? pressedPaper : paper,
                     down ? pressedPaperShade : paperShade);

    // The translucent inner line comes first and the outline after it, so the outline stays whole
    // where the two strokes touch.
    g.setColour(whiteAlpha(0x73));
    g.drawRoundedRectangle(face.reduced(1.0f), 3.0f, 1.0f);
    g.setColour(lightCream);
    g.drawRoundedRectangle(face, 4.0f, 1.2f);

    // Only text buttons get a caption here; a button of another class gets just the body and its
    // edges.
    if (dynamic_cast<juce::TextButton*>(&button) != nullptr)
        drawPushText(g, button.getButtonText(), face, button.isEnabled(), 6.0f);
}

void drawTogglingPushButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                            bool down)
{
    const bool on = button.getToggleState();
    // A button that is switched on stays drawn as pressed after release. For the colours, on wins
    // over down, so holding a lit button keeps it pink.
    const bool pressedLook = down || on;
    const auto top = !pressedLook ? paper : (on ? pinkLight : pressedPaper);
    const auto bottom = !pressedLook ? paperShade : (on ? pinkDeep : pressedPaperShade);
    const auto [face] =
        drawPushBody(g, button.getWidth(), button.getHeight(), pressedLook, top, bottom);

    g.setColour(pressedLook ? blackAlpha(0x42) : whiteAlpha(0x73));
    g.drawRoundedRectangle(face.reduced(1.0f), 3.0f, 1.0f);
    g.setColour(pressedLook ? juce::Colour(0x8F111111) : lightCream);
    g.drawRoundedRectangle(face, 4.0f, pressedLook ? 1.7f : 1.2f);

    // The hover veil is drawn only on a raised face, inset by 2 pixels to leave the edge lines
    // untouched.
    if (highlighted && !pressedLook)
    {
        g.setColour(whiteAlpha(0x2E));
        g.fillRoundedRectangle(face.reduced(2.0f), 3.0f);
    }

    drawPushText(g, button.getButtonText().toLowerCase(), face, button.isEnabled(), 0.0f);
}

// --- Lamps and levers ----------------------------------------------------------------

constexpr float lampSize = 13.0f;

void drawLampShadow(juce::Graphics& g, juce::Rectangle<float> lamp)
{
    g.setColour(blackAlpha(0x40));
    // Drawn before the lamp, so only a thin crescent at the lower right remains visible.
    g.fillEllipse(lamp.translated(1.0f, 1.0f));
}

void drawLitLamp(juce::Graphics& g, juce::Rectangle<float> lamp, juce::Colour colour)
{
    // The wide halo goes first and the narrow one on top, so their alphas add up towards the lamp.
    // A 13 pixel lamp gets halos 27 and 19 pixels wide.
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x1C)));
    g.fillEllipse(lamp.expanded(7.0f));
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x2E)));
    g.fillEllipse(lamp.expanded(3.0f));
    g.setColour(colour);
    g.fillEllipse(lamp);
    g.setColour(whiteAlpha(0x66));
    // The offset and size of the highlight are fixed pixels chosen against lampSize, so they do
    // not scale with another lamp size.
    g.fillEllipse(lamp.getX() + 2.5f, lamp.getY() + 2.5f, 5.0f, 5.0f);
}

void drawDarkLamp(juce::Graphics& g, juce::Rectangle<float> lamp, juce::Colour colour)
{
    g.setColour(colour);
    g.fillEllipse(lamp);
    g.setColour(ink);
    g.drawEllipse(lamp, 1.0f);
}

void drawLamp(juce::Graphics& g, juce::Rectangle<float> lamp, bool lit, juce::Colour colour)
{
    // The shadow has to come first: drawn later it would darken the lamp, and a lit lamp's halos
    // would lie beneath it.
    drawLampShadow(g, lamp);
    if (lit)
        drawLitLamp(g, lamp, colour);
    else
        drawDarkLamp(g, lamp, colour);
}

void drawLeverKnob(juce::Graphics& g, float labelWidth, float h, bool down, juce::uint8 shadowAlpha)
{
    // Both states share the centre x of labelWidth + 43. Pressed, the knob is 2 pixels smaller and
    // its centre is half a pixel lower.
    const auto knob =
        down ? juce::Rectangle<float>(labelWidth + 33.0f, h / 2.0f - 9.5f, 20.0f, 20.0f)
             : juce::Rectangle<float>(labelWidth + 32.0f, h / 2.0f - 11.0f, 22.0f, 22.0f);
    g.setColour(blackAlpha(shadowAlpha));
    g.fillEllipse(knob.translated(1.0f, 2.0f));
    g.setColour(paper);
    g.fillEllipse(knob);
    g.setColour(juce::Colour(0x73111111));
    g.drawEllipse(knob, 1.0f);
}

void drawLeverBar(juce::Graphics& g, float labelWidth, float h)
{
    g.setColour(ink);
    // Runs from labelWidth + 8, the lamp's centre line, to labelWidth + 43, the knob's centre.
    // Callers draw it before the knob, which then covers its right end.
    g.fillRoundedRectangle(labelWidth + 8.0f, h / 2.0f - 1.5f, 35.0f, 3.0f, 1.5f);
}

/** "cream" and "grit", the selector's rows. */
const juce::StringArray& saturationTypeLabels()
{
    // Built on first use and kept, so the returned reference stays valid and painting does not
    // build the strings again.
    static const auto labels = velq::choices::lowerCase(velq::choices::saturationTypes());
    return labels;
}

void drawSelectorLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.setColour(ink);
    g.setFont(faceFont(selectorFontSize, true));
    g.drawText(text, area, juce::Justification::centredRight, true);
}

void drawSatTypeSelectorButton(juce::Graphics& g, juce::Button& button, bool down)
{
    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    // The label column is at most 60 pixels wide; lamps, bar and knob are all placed relative to
    // its right edge.
    const auto labelWidth = juce::jmin(w, 60.0f);
    const bool gritSelected = button.getToggleState();
    const auto& labels = saturationTypeLabels();

    for (int row = 0; row < 2; ++row)
    {
        // Rows are a fixed 24 pixels apart, while the lever follows the height h. Lamp centres lie
        // at y 16 and 40, so the lever sits midway between them when h is 56.
        const auto rowTop = 24.0f * static_cast<float>(row);
        drawSelectorLabel(g, labels[row], {0.0f, 4.0f + rowTop, labelWidth, 24.0f});
        // With the toggle off this holds for row 0, with it on for row 1, so exactly one row is
        // lit.
        const bool selected = (row == 1) == gritSelected;
        drawLamp(g, {labelWidth + 1.5f, rowTop + 1.5f + 8.0f, lampSize, lampSize}, selected,
                 selected ? lampLit : lampDark);
    }

    g.setColour(ink);
    // Joins the two lamp centres: 1.5 + 8 + 6.5 = 16 for the first row and 24 more for the second.
    g.drawLine(labelWidth + 8.0f, 16.0f, labelWidth + 8.0f, 40.0f, 3.0f);
    drawLeverBar(g, labelWidth, h);
    drawLeverKnob(g, labelWidth, h, down, 0x47);
}

void drawLabelLampLever(juce::Graphics& g, juce::ToggleButton& button, bool down)
{
    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    const auto labelWidth = juce::jmin(w, 58.0f);

    drawSelectorLabel(g, button.getButtonText().toLowerCase(), {0.0f, 0.0f, labelWidth, h});
    // Bar, knob and lamp are drawn in this order so that the lamp covers the bar's left end and
    // the knob its right end.
    drawLeverBar(g, labelWidth, h);
    drawLeverKnob(g, labelWidth, h, down, 0x4C);

    const bool on = button.getToggleState();
    // Lit or dark gives the base colour, and pressing brightens either one a little, so the lamp
    // answers before the toggle changes.
    auto colour = on ? lampLit : lampDark;
    if (down)
        colour = colour.brighter(lampDownBrightening);
    const auto centre = juce::Point<float>(labelWidth + 8.0f, h / 2.0f);
    drawLamp(g, juce::Rectangle<float>(lampSize, lampSize).withCentre(centre), on, colour);
}

// --- Combo boxes ---------------------------------------------------------------------

void drawKnobComboBox(juce::Graphics& g, juce::ComboBox& box);
void drawSatTypeSelectorCombo(juce::Graphics& g, juce::ComboBox& box);
void drawRaisedComboBox(juce::Graphics& g, juce::ComboBox& box, bool isButtonDown);

// --- Knob pictures -------------------------------------------------------------------

void drawKnobPicture(juce::Graphics& g, const juce::Image& image, juce::Point<float> centre,
                     float side, float angle)
{
    // An invalid image has no width or height to divide by below, and with an empty clip the
    // costly resampling would draw nothing.
    if (!image.isValid() || g.isClipEmpty() || side <= 0.0f)
        return;

    const auto imageWidth = static_cast<float>(image.getWidth());
    const auto imageHeight = static_cast<float>(image.getHeight());
    // The order matters: the picture's middle goes to the origin, is scaled and turned there, then
    // moved to the centre. Rotating before the first step would swing the picture around its
    // corner. A 512 pixel image with side 64 is scaled by 0.125.
    const auto transform =
        juce::AffineTransform::translation(-imageWidth / 2.0f, -imageHeight / 2.0f)
            .scaled(side / imageWidth, side / imageHeight)
            .rotated(angle)
            .translated(centre.x, centre.y);
    // Limits the resampling quality to this picture; the caller's setting returns at the end.
    juce::Graphics::ScopedSaveState saved(g);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // False draws the picture's own colours instead of using its alpha as a mask for the current
    // fill.
    g.drawImageTransformed(image, transform, false);
}

void drawKnobComboBox(juce::Graphics& g, juce::ComboBox& box)
{
    const auto area = juce::Rectangle<float>(static_cast<float>(box.getWidth()),
                                             static_cast<float>(box.getHeight()))
                          .reduced(5.0f);
    // The two factors multiply to about 1.003, so the extent is nearly the smaller side. A box of
    // 100 gives an area of 90 and, with knobComboScale, a picture about 99 pixels wide.
    const auto knobExtent = juce::jmin(area.getWidth(), area.getHeight()) * 0.46f * 2.18f;
    // The angle depends on the item's index alone, so items are spread evenly whatever their ids
    // are. No selection is turned to the first position.
    const auto angle =
        velq::ui::geometry::knobComboAngle(box.getNumItems(), box.getSelectedItemIndex());
    drawKnobPicture(g, velq::ui::knobImages::knobComboBox(), area.getCentre(),
                    knobComboScale * knobExtent, angle);
}

void drawSatTypeSelectorCombo(juce::Graphics& g, juce::ComboBox& box)
{
    const auto index = box.getSelectedItemIndex();
    const auto& labels = saturationTypeLabels();

    for (int row = 0; row < 2; ++row)
    {
        // Index -1, nothing selected, also marks row 0, so one row is always shown as chosen.
        const bool selected = row == 0 ? index < 1 : index > 0;
        const auto y = 30.0f * static_cast<float>(row) + 8.0f;
        const auto centreLine = y + 8.0f;

        g.setColour(ink);
        g.setFont(faceFont(17.0f, true));
        g.drawText(labels[row], juce::Rectangle<float>(30.0f, y - 4.0f, 64.0f, 24.0f),
                   juce::Justification::centredLeft, true);
        g.fillRoundedRectangle(31.0f, centreLine - 1.5f, 82.0f, 3.0f, 1.5f);

        // Shadow first, then the disc 1 pixel to the left and 2 higher. The disc's colour marks
        // the selected row along with the lamp.
        g.setColour(blackAlpha(0x47));
        g.fillEllipse(100.5f, centreLine - 10.5f, 25.0f, 25.0f);
        g.setColour(selected ? ink : leverGrey);
        g.fillEllipse(99.5f, centreLine - 12.5f, 25.0f, 25.0f);

        const auto lamp = juce::Rectangle<float>(11.5f, centreLine - 6.5f, lampSize, lampSize);
        drawLampShadow(g, lamp);
        // Uses the dark lamp's drawing for both states, so the selected row gets the light colour
        // but no halo.
        drawDarkLamp(g, lamp, selected ? lampLit : lampDark);
    }
}

void drawRaisedComboBox(juce::Graphics& g, juce::ComboBox& box, bool isButtonDown)
{
    // The width loses 3 pixels and the height 5, leaving room for the outline and for the shadow
    // that shows 3 pixels below the face.
    const auto size =
        juce::Point<float>(juce::jmax(0.0f, static_cast<float>(box.getWidth()) - 3.0f),
                           juce::jmax(0.0f, static_cast<float>(box.getHeight()) - 5.0f));
    g.setColour(blackAlpha(0x6B));
    g.fillRoundedRectangle(1.5f, 5.5f, size.x, size.y, 4.0f);

    const auto face = juce::Rectangle<float>(1.5f, 2.5f, size.x, size.y);
    fillGradientFace(g, face, isButtonDown ? pressedPaper : paper,
                     isButtonDown ? pressedPaperShade : paperShade, 4.0f);
    g.setColour(whiteAlpha(0x73));
    g.drawRoundedRectangle(face.reduced(1.0f), 3.0f, 1.0f);
    g.setColour(lightCream);
    g.drawRoundedRectangle(face, 4.0f, 1.2f);

    // The arrow's middle is 13 pixels in from the face's right edge; it is 8 wide and 5 high with
    // its tip downwards.
    const auto arrowX = 1.5f + size.x - 13.0f;
    const auto arrowY = 2.5f + size.y / 2.0f;
    juce::Path arrow;
    arrow.addTriangle(arrowX - 4.0f, arrowY - 2.0f, arrowX + 4.0f, arrowY - 2.0f, arrowX,
                      arrowY + 3.0f);
    g.setColour(ink);
    g.fillPath(arrow);

    box.setColour(juce::Label::textColourId, ink);
}

// --- Rotary sliders ------------------------------------------------------------------

void drawDarkKnob(juce::Graphics& g, juce::Point<float> centre, float diameter, float angle)
{
    // The body takes 92 percent of the diameter: 100 gives a radius of 46 and a disc 92 wide,
    // which leaves some room for the shadow.
    const auto r = 0.46f * diameter;
    const auto body = juce::Rectangle<float>(2.0f * r, 2.0f * r).withCentre(centre);
    const auto topLeft = body.getTopLeft();

    g.setColour(blackAlpha(0x59));
    g.fillEllipse(body.translated(3.0f, 5.0f));

    // Runs diagonally between the corners of the body's bounding square, with a middle stop at 45
    // percent that makes the light part fall off early.
    juce::ColourGradient gradient(juce::Colour(0xFF3B3B3B), topLeft, juce::Colour(0xFF020202),
                                  topLeft + juce::Point<float>(2.0f * r, 2.0f * r), false);
    gradient.addColour(0.45, juce::Colour(0xFF151515));
    g.setGradientFill(gradient);
    g.fillEllipse(body);

    g.setColour(juce::Colour(0xFF050505));
    g.drawEllipse(body, 2.0f);
    g.setColour(juce::Colour(0x8C5F5F5F));
    g.drawEllipse(body.reduced(4.0f), 1.2f);
    g.setColour(whiteAlpha(0x2E));
    g.fillEllipse(topLeft.x + 0.18f * r, topLeft.y + 0.18f * r, 1.12f * r, 1.12f * r);

    // At least 2 pixels wide, which applies to radii below about 36.
    const auto pointerWidth = juce::jmax(0.055f * r, 2.0f);
    juce::Path pointer;
    // Built pointing straight up, so angle 0 means 12 o'clock. It reaches from 0.72 r down to
    // 0.1584 r from the centre; for r = 46 that is about 33 to 7 pixels.
    pointer.addRoundedRectangle(centre.x - pointerWidth / 2.0f, centre.y - 0.72f * r, pointerWidth,
                                0.5616f * r, 0.45f * pointerWidth);
    pointer.applyTransform(juce::AffineTransform::rotation(angle, centre.x, centre.y));
    g.setColour(juce::Colour(0xFFF4F0EC));
    g.fillPath(pointer);
}

bool hasTextBox(const juce::Slider& slider)
{
    // Both tests are needed: a slider can have a text box position and still a box of no height,
    // for which no room should be taken from the knob.
    return slider.getTextBoxPosition() != juce::Slider::NoTextBox && slider.getTextBoxHeight() > 0;
}

} // namespace velq::ui::hardwareLook

VelqHardwareLookAndFeel::VelqHardwareLookAndFeel()
{
    using namespace velq::ui::hardwareLook;
    // These colours serve the parts that the framework draws itself. The transparent text box
    // background and outline let the panel show through behind the value.
    setColour(juce::Slider::textBoxTextColourId, ink);
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::ComboBox::textColourId, ink);
    setColour(juce::ComboBox::backgroundColourId, paper);
    setColour(juce::ComboBox::outlineColourId, ink);
    setColour(juce::PopupMenu::backgroundColourId, card);
    setColour(juce::PopupMenu::textColourId, ink);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, pink);
    setColour(juce::PopupMenu::highlightedTextColourId, ink);
    setColour(juce::PopupMenu::headerTextColourId, inkMuted);
}

VelqHardwareLookAndFeel::~VelqHardwareLookAndFeel() = default;

// --- Flat bars -----------------------------------------------------------------------

juce::Rectangle<float> VelqHardwareLookAndFeel::drawFlatBarField(juce::Graphics& g,
                                                                 juce::Component& component,
                                                                 bool on, bool highlighted,
                                                                 bool down) const
{
    using namespace velq::ui::hardwareLook;
    // One pixel stays free all round. The reduced field is returned, and callers lay out text and
    // chevron within it.
    const auto field = component.getLocalBounds().toFloat().reduced(1.0f);
    const auto base = on ? ink : cream;

    // A disabled bar keeps this half-transparent colour whatever the pointer does. An enabled one
    // turns white on cream or a brighter ink when hovered or pressed.
    auto colour = base.withMultipliedAlpha(0.5f);
    if (component.isEnabled())
        colour = highlighted || down ? (on ? base.brighter(hoverBrightening) : juce::Colours::white)
                                     : base;

    g.setColour(colour);
    g.fillRoundedRectangle(field, barCorner);

    // Drawn after the fill, which would otherwise cover it; the on state tells which contrast
    // colour the ring needs.
    if (showsFocusRing(component))
        strokeFocusRing(g, field, on);
    return field;
}

namespace velq::ui::hardwareLook
{

juce::Rectangle<float> drawDropdownChevron(juce::Graphics& g, juce::Rectangle<float> field)
{
    // Chevron and text area come from one layout, so the text cannot run under the chevron. The
    // remaining text area is the result.
    const auto layout = velq::ui::geometry::dropdownLayout(field);
    const auto c = layout.chevronBox.getCentre();

    juce::Path chevron;
    chevron.startNewSubPath(c.x - 4.0f, c.y - 2.0f);
    chevron.lineTo(c.x, c.y + 2.0f);
    chevron.lineTo(c.x + 4.0f, c.y - 2.0f);
    g.setColour(captionInk);
    g.strokePath(chevron, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    return layout.textArea;
}

} // namespace velq::ui::hardwareLook

void VelqHardwareLookAndFeel::drawFlatBarButton(juce::Graphics& g, juce::Button& button, bool on,
                                                bool highlighted, bool down) const
{
    using namespace velq::ui::hardwareLook;
    // The field has to be painted before the chevron and the text that lie on it.
    const auto field = drawFlatBarField(g, button, on, highlighted, down);
    const auto textArea = hasFlag(button, flags::dropdown) ? drawDropdownChevron(g, field)
                                                           : field.reduced(6.0f, 0.0f);

    // On wins over disabled: the text stays cream, and only the field behind it fades.
    g.setColour(on ? cream : (button.isEnabled() ? inkSoft : inkDisabledText));
    g.setFont(faceFont(flatBarFontSize, true));
    // Stays on one line: the text is squeezed to at most 80 percent of its width before it is
    // shortened.
    g.drawFittedText(button.getButtonText(), textArea.toNearestInt(), juce::Justification::centred,
                     1, minimumTextScale);
}

// --- Buttons -------------------------------------------------------------------------

void VelqHardwareLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                   const juce::Colour&, bool highlighted, bool down)
{
    using namespace velq::ui::hardwareLook;
    // The order decides when several flags are set: flat bar, then push button, then selector.
    // Without a flag the framework's background is used with hover and press switched off.
    if (hasFlag(button, flags::flatBar))
        drawFlatBarButton(g, button, button.getToggleState(), highlighted, down);
    else if (hasFlag(button, flags::pushButton))
        drawPushButtonLook(g, button, down);
    else if (hasFlag(button, flags::satTypeSelector))
        drawSatTypeSelectorButton(g, button, down);
    else
        LookAndFeel_V4::drawButtonBackground(g, button, paper, false, false);
}

void VelqHardwareLookAndFeel::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool)
{
    using namespace velq::ui::hardwareLook;
    // Every text button look draws its own text in drawButtonBackground.
}

void VelqHardwareLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                               bool highlighted, bool down)
{
    using namespace velq::ui::hardwareLook;
    // Flat bar wins over switch half, and that over push button. A toggle without any of them gets
    // label, lamp and lever.
    if (hasFlag(button, flags::flatBar))
        drawFlatBarButton(g, button, button.getToggleState(), highlighted, down);
    else if (hasFlag(button, flags::switchHalf))
        drawSwitchHalf(g, button);
    else if (hasFlag(button, flags::pushButton))
        drawTogglingPushButton(g, button, highlighted, down);
    else
        drawLabelLampLever(g, button, down);
}

void VelqHardwareLookAndFeel::drawSwitchHalf(juce::Graphics& g, juce::ToggleButton& half) const
{
    using namespace velq::ui::hardwareLook;
    const auto bounds = half.getLocalBounds().toFloat();
    // The half paints no background of its own. Its toggle state says whether the ring is to be
    // drawn for a dark or a light ground.
    if (showsFocusRing(half))
        strokeFocusRing(g, bounds, half.getToggleState());

    // The caption is first drawn whole in dark ink; the cream copy below covers just the part
    // under the thumb.
    g.setFont(faceFont(flatBarFontSize, true));
    g.setColour(captionInk);
    g.drawText(half.getButtonText(), bounds, juce::Justification::centred, true);

    // A half that is not inside a VelqSwitch has no thumb and keeps the plain caption. Otherwise
    // the thumb is moved into the half's coordinates: with the half at x = 50, a thumb from 30 to
    // 80 becomes -20 to 30.
    auto* owner = dynamic_cast<VelqSwitch*>(half.getParentComponent());
    if (owner == nullptr)
        return;

    // Under the dark thumb the caption reads cream, also while the thumb slides.
    const auto thumb = owner->getThumbBounds().translated(-static_cast<float>(half.getX()),
                                                          -static_cast<float>(half.getY()));
    if (thumb.isEmpty() || thumb.getIntersection(bounds).isEmpty())
        return;

    // The second caption uses the same bounds and font, so its glyphs fall exactly on the first
    // ones and a letter can change colour in the middle at the thumb's edge. The saved state drops
    // the clip afterwards.
    juce::Graphics::ScopedSaveState saved(g);
    juce::Path thumbShape;
    thumbShape.addRoundedRectangle(thumb, barCorner);
    g.reduceClipRegion(thumbShape);
    g.setColour(cream);
    g.drawText(half.getButtonText(), bounds, juce::Justification::centred, true);
}

bool VelqHardwareLookAndFeel::showsFocusRing(const juce::Component& component) const
{
    // False asks for focus on the component itself, so a focused child does not put a ring on its
    // parent.
    return showFocusOutlines && component.hasKeyboardFocus(false);
}

// --- Popup menus ---------------------------------------------------------------------

void VelqHardwareLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    using namespace velq::ui::hardwareLook;
    g.fillAll(card);
    g.setColour(inkEdge);
    // The edge is drawn inside the area, within the border that getPopupMenuBorderSize keeps free
    // of items.
    g.drawRect(0, 0, width, height, 1);
}

void VelqHardwareLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool isSeparator, bool isActive, bool isHighlighted,
                                                bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String&,
                                                const juce::Drawable*, const juce::Colour*)
{
    using namespace velq::ui::hardwareLook;
    if (isSeparator)
    {
        g.setColour(juce::Colour(0x26111111));
        g.fillRect(area.getX() + 8, area.getY() + area.getHeight() / 2,
                   juce::jmax(0, area.getWidth() - 16), 1);
        return;
    }

    const auto item = area.toFloat().reduced(4.0f, 1.0f);
    // The pointer's highlight wins over the ticked shade. An inactive item never gets the
    // highlight but can still show as ticked.
    if (isHighlighted && isActive)
    {
        g.setColour(pink);
        g.fillRoundedRectangle(item, 4.0f);
    }
    else if (isTicked)
    {
        g.setColour(juce::Colour(0x0F111111));
        g.fillRoundedRectangle(item, 4.0f);
    }

    // Text starts 14 pixels into the item, ticked or not, so all rows line up. A ticked row is
    // marked by its shade and heavier font instead of a symbol.
    auto textArea = item.withTrimmedLeft(juce::jmin(14.0f, item.getWidth()));
    if (hasSubMenu)
    {
        // Taking the arrow's box off the right shortens the text area too, so a long name is cut
        // before it reaches the arrow.
        const auto arrowBox = textArea.removeFromRight(juce::jmin(18.0f, textArea.getWidth()));
        const auto c = arrowBox.getCentre();
        juce::Path arrow;
        arrow.startNewSubPath(c.x - 2.0f, c.y - 4.0f);
        arrow.lineTo(c.x + 2.0f, c.y);
        arrow.lineTo(c.x - 2.0f, c.y + 4.0f);
        g.setColour(juce::Colour(0xB2111111));
        g.strokePath(arrow, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
    }

    g.setColour(isActive ? ink : ink.withMultipliedAlpha(0.4f));
    g.setFont(faceFont(menuFontSize, isTicked));
    g.drawText(text, textArea, juce::Justification::centredLeft, true);
}

juce::Font VelqHardwareLookAndFeel::getPopupMenuFont()
{
    using namespace velq::ui::hardwareLook;
    // The framework measures items with this font, so its size has to stay the one
    // drawPopupMenuItem draws with.
    return faceFont(menuFontSize, false);
}

int VelqHardwareLookAndFeel::getPopupMenuBorderSize()
{
    using namespace velq::ui::hardwareLook;
    return menuBorder;
}

void VelqHardwareLookAndFeel::showMenuUnder(juce::PopupMenu menu, juce::Component& target,
                                            std::function<void(int)> onResult)
{
    using namespace velq::ui::hardwareLook;
    // A menu opens in its own window and would not inherit the target's look, so it is set here.
    // The menu is passed by value, so the caller's object keeps its own setting.
    menu.setLookAndFeel(&target.getLookAndFeel());
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(&target)
                             .withMinimumWidth(target.getWidth())
                             .withStandardItemHeight(comboMenuItemHeight);

    // Returns at once and the result arrives later, when the target may already be gone; hence the
    // wrapped callback.
    menu.showMenuAsync(options, makeMenuCompletion(target, std::move(onResult)));
}

std::function<void(int)>
VelqHardwareLookAndFeel::makeMenuCompletion(juce::Component& target,
                                            std::function<void(int)> onResult)
{
    // The lambda owns the callback but holds the target only weakly. If the target is deleted
    // while the menu is open, the result is dropped, so a callback that uses the target does not
    // run on a dead object. A dismissed menu still reports its 0.
    return [weakTarget = juce::WeakReference<juce::Component>(&target),
            onResult = std::move(onResult)](int result)
    {
        if (weakTarget != nullptr && onResult)
            onResult(result);
    };
}

// --- Combo boxes ---------------------------------------------------------------------

void VelqHardwareLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool isButtonDown, int, int,
                                           int, int, juce::ComboBox& box)
{
    using namespace velq::ui::hardwareLook;
    if (hasFlag(box, flags::flatBar))
    {
        // Children are included because the box's label lies on top of it and would otherwise end
        // the hover.
        const bool highlighted =
            velq::ui::isPointerOver(box, true) || hasFlag(box, flags::previewHot);
        // The inner call runs first and paints the field that the chevron is placed in. The
        // returned text area is not needed, as positionComboBoxText places the label.
        drawDropdownChevron(g, drawFlatBarField(g, box, false, highlighted, isButtonDown));
    }
    else if (hasFlag(box, flags::knobCombo))
    {
        drawKnobComboBox(g, box);
    }
    else if (hasFlag(box, flags::satTypeSelector))
    {
        drawSatTypeSelectorCombo(g, box);
    }
    else
    {
        drawRaisedComboBox(g, box, isButtonDown);
    }
}

void VelqHardwareLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    using namespace velq::ui::hardwareLook;
    if (hasFlag(box, flags::knobCombo) || hasFlag(box, flags::satTypeSelector))
    {
        // These looks show the choice by themselves, so the label is shrunk to nothing rather than
        // drawing its text over them.
        label.setBounds(0, 0, 0, 0);
        return;
    }

    const auto w = box.getWidth();
    const auto h = box.getHeight();
    if (hasFlag(box, flags::flatBar))
    {
        // 25 is the sum of the field's margin 1, the text inset 6 and the chevron box 18 in
        // dropdownLayout, so the label matches the text of a flat bar button. A box 120 wide
        // leaves 70, and one of 50 or less leaves 0.
        label.setBounds(25, 1, juce::jmax(w, 50) - 50, juce::jmax(0, h - 2));
        // A label's own border would take more from the space that the bounds already limit.
        label.setBorderSize(juce::BorderSize<int>(0));
        label.setFont(faceFont(flatBarFontSize, true));
    }
    else
    {
        label.setBounds(7, 1, juce::jmax(0, w - 21), juce::jmax(0, h - 2));
        label.setFont(faceFont(pushFontSize, true));
    }

    // Shared by the flat and the raised look; the two looks without a label have returned before
    // this.
    label.setColour(juce::Label::textColourId, box.isEnabled() ? inkSoft : inkDisabledText);
    label.setMinimumHorizontalScale(minimumTextScale);
    label.setJustificationType(juce::Justification::centred);
}

juce::PopupMenu::Options
VelqHardwareLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    using namespace velq::ui::hardwareLook;
    // Keeps the framework's other options, such as its placement of the menu, and changes just the
    // row height to the one showMenuUnder uses.
    return LookAndFeel_V2::getOptionsForComboBoxPopupMenu(box, label)
        .withStandardItemHeight(comboMenuItemHeight);
}

// --- Rotary sliders ------------------------------------------------------------------

void VelqHardwareLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width,
                                               int height, float sliderPosProportional,
                                               float rotaryStartAngle, float rotaryEndAngle,
                                               juce::Slider& slider)
{
    using namespace velq::ui::hardwareLook;
    // Radians clockwise from 12 o'clock. Position 0.5 between 1.2 pi and 2.8 pi gives 2 pi,
    // straight up.
    const auto angle =
        rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Handled before the knob layout, because this knob fills the slider's whole bounds and
    // ignores the area passed in.
    if (hasFlag(slider, flags::topInputKnob))
    {
        drawTopInputKnob(g, slider, angle);
        return;
    }

    // The circle is worked out once for the four remaining looks. Picture knobs scale its diameter
    // by their own factor, while the drawn dark knob uses it as it is.
    const auto knob = velq::ui::geometry::rotaryKnob({x, y, width, height}, hasTextBox(slider));
    if (hasFlag(slider, flags::largeCreamKnob))
        drawKnobPicture(g, velq::ui::knobImages::largeKnob(), knob.centre,
                        largeKnobScale * knob.diameter, angle);
    else if (hasFlag(slider, flags::smallCreamKnob))
        drawKnobPicture(g, velq::ui::knobImages::smallKnob(), knob.centre,
                        smallKnobScale * knob.diameter, angle);
    else if (hasFlag(slider, flags::knobCombo))
        drawKnobPicture(g, velq::ui::knobImages::knobComboSlider(), knob.centre,
                        knobComboScale * knob.diameter, angle);
    else
        drawDarkKnob(g, knob.centre, knob.diameter, angle);
}

void VelqHardwareLookAndFeel::drawTopInputKnob(juce::Graphics& g, juce::Slider& slider,
                                               float angle) const
{
    using namespace velq::ui::hardwareLook;
    const auto area = slider.getLocalBounds().toFloat().reduced(2.0f);
    // A slider of 50 by 50 leaves 46 and gives a disc of about 44. Areas of no size end in the
    // return below.
    const auto d = 0.96f * juce::jmin(area.getWidth(), area.getHeight());
    if (d <= 0.0f)
        return;

    const auto disc = juce::Rectangle<float>(d, d).withCentre(area.getCentre());
    // Dragging keeps the knob lit even when the pointer has left it.
    const bool hot = slider.isMouseOverOrDragging() || hasFlag(slider, flags::previewHot);
    g.setColour(hot ? juce::Colours::white : cream);
    g.fillEllipse(disc);

    if (showsFocusRing(slider))
    {
        g.setColour(inkSoft);
        // Half the line's width as inset keeps the stroke inside the disc, as on the cream bars.
        g.drawEllipse(disc.reduced(0.75f), focusLine);
    }

    // Sine and negative cosine make angle 0 point up, (0, -1), and positive angles turn clockwise
    // on a screen whose y grows downwards.
    const auto direction = juce::Point<float>(std::sin(angle), -std::cos(angle));
    const auto centre = disc.getCentre();
    g.setColour(ink);
    // From 12 to 38 percent of d; the rim is at 50 percent, so the line stays inside the disc.
    g.drawLine({centre + direction * (0.12f * d), centre + direction * (0.38f * d)}, 2.2f);
}

// --- Tooltips ------------------------------------------------------------------------

juce::Rectangle<int> VelqHardwareLookAndFeel::getTooltipBounds(const juce::String& tipText,
                                                               juce::Point<int> screenPos,
                                                               juce::Rectangle<int> parentArea)
{
    using namespace velq::ui::hardwareLook;
    // Must be the font drawTooltip uses. The layout adds 22 pixels to this width and the drawing
    // takes 16 for its margins, so 6 are spare for rounding.
    const auto textWidth = faceFont(tooltipFontSize, true).getStringWidthFloat(tipText);
    return velq::ui::geometry::tooltipBounds(textWidth, screenPos, parentArea);
}

void VelqHardwareLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width,
                                          int height)
{
    using namespace velq::ui::hardwareLook;
    // Clear, not blend: the rounded corners must stay see-through.
    g.getInternalContext().setFill(juce::Colours::transparentBlack);
    // True replaces the pixels; blending a transparent fill would leave the old ones as they were.
    g.getInternalContext().fillRect({0, 0, width, height}, true);

    // Also needed because the context's fill was just set to transparent.
    g.setColour(ink);
    g.fillRoundedRectangle(
        juce::Rectangle<float>(static_cast<float>(width), static_cast<float>(height)).reduced(1.0f),
        barCorner);
    g.setColour(lightCream);
    g.setFont(faceFont(tooltipFontSize, true));
    g.drawText(text,
               juce::Rectangle<int>(8, 2, juce::jmax(0, width - 16), juce::jmax(0, height - 4)),
               juce::Justification::centred, true);
}
