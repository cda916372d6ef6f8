/*
 * Draws a centred card of text over the editor and reports through onDismiss when the user closes
 * it. Painting, the opaque shape and the mouse tests all take the card from cardBounds, so they
 * agree after a resize. A press outside the card closes at once, a press on it closes on release,
 * and Escape closes from the keyboard.
 */
#include "VelqAudioProcessorEditor.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

namespace
{
constexpr int cardWidth = 420, cardHeight = 230;
constexpr float cardCorner = 10.0f;
namespace palette = velq::ui::palette;

// Leaves equal margins: 28 + 364 + 28 is the card width of 420.
constexpr int textLeft = 28, textWidth = 364;

// One row of text; top counts from the card's upper edge, and boxHeight is the space in which the
// text is centred vertically.
struct CardLine
{
    juce::String text;
    int top, boxHeight;
    float textHeight, alpha;
    juce::Justification justification;
};

const juce::String& accessibleDescription()
{
    // The space after the last escape matters: a hex escape runs on through hex digits, and B is
    // one.
    static const juce::String text{
        juce::CharPointer_UTF8("VELQ \xe2\x80\x94 Baxandall EQ and saturation")};
    return text;
}

std::vector<CardLine> cardLines()
{
    const auto left = juce::Justification::centredLeft;
    // Each top must clear the row above: 22 + 40 = 62 starts the second row, and the last ends at
    // 190 + 18 = 208, inside the card's 230.
    return {{"velq", 22, 40, 32.0f, 1.0f, left},
            {"Baxandall EQ and saturation", 62, 26, 17.0f, 0.75f, left},
            {"Concept, programming, DSP, UI and product design", 104, 22, 15.0f, 0.6f, left},
            {"Vantrell", 126, 26, 17.0f, 1.0f, left},
            {juce::String("version ") + VELQ_VERSION_STRING, 168, 22, 15.0f, 0.6f, left},
            {"click anywhere to close", 190, 18, 13.0f, 0.45f, juce::Justification::centredRight}};
}

// Maps 0..1 to 0..255, for example 0.6 to 153. The ends are handled first so the cast cannot wrap.
juce::uint8 alphaByte(float alpha)
{
    if (alpha >= 1.0f)
        return 0xFF;
    if (alpha <= 0.0f)
        return 0;
    return (juce::uint8)juce::roundToInt(alpha * 255.0f);
}
} // namespace

VelqAudioProcessorEditor::AboutPanel::AboutPanel()
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    // Without keyboard focus keyPressed would not receive Escape.
    setWantsKeyboardFocus(true);
    setTitle("about");
    setDescription(accessibleDescription());
}

juce::Rectangle<int> VelqAudioProcessorEditor::AboutPanel::cardBounds() const
{
    // Whole-pixel arithmetic: a width of 800 gives x = 400 - 210 = 190. A panel smaller than the
    // card gives a negative origin.
    return {getWidth() / 2 - cardWidth / 2, getHeight() / 2 - cardHeight / 2, cardWidth,
            cardHeight};
}

velq::vu::OpaqueCover::Shape VelqAudioProcessorEditor::AboutPanel::opaqueShape() const
{
    return {cardBounds().toFloat(), cardCorner};
}

void VelqAudioProcessorEditor::AboutPanel::paint(juce::Graphics& g)
{
    const auto card = cardBounds();
    g.setColour(palette::card);
    g.fillRoundedRectangle(card.toFloat(), cardCorner);
    g.setColour(palette::inkEdge);
    // A one-pixel stroke is centred on its path, so the half-pixel inset keeps it inside the card
    // and on whole pixels.
    g.drawRoundedRectangle((float)card.getX() + 0.5f, (float)card.getY() + 0.5f,
                           (float)cardWidth - 1.0f, (float)cardHeight - 1.0f, cardCorner, 1.0f);

    for (const auto& line : cardLines())
    {
        g.setColour(palette::ink.withAlpha(alphaByte(line.alpha)));
        g.setFont(velq::ui::faceFont(line.textHeight, true));
        g.drawText(line.text, card.getX() + textLeft, card.getY() + line.top, textWidth,
                   line.boxHeight, line.justification, true);
    }
}

void VelqAudioProcessorEditor::AboutPanel::dismiss()
{
    if (onDismiss)
        onDismiss();
}

void VelqAudioProcessorEditor::AboutPanel::mouseDown(const juce::MouseEvent& event)
{
    // The release after such a press does not dismiss again, since mouseUp looks at where the
    // press began.
    if (!cardBounds().contains(event.getPosition()))
        dismiss();
}

void VelqAudioProcessorEditor::AboutPanel::mouseUp(const juce::MouseEvent& event)
{
    // A press that began on the card closes on release, wherever the button comes up.
    if (cardBounds().contains(event.getMouseDownPosition()))
        dismiss();
}

bool VelqAudioProcessorEditor::AboutPanel::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::tabKey)
        return true; // focus stays on the panel
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Escape with a modifier is left unhandled and passes on to the parent.
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;
        dismiss();
        return true;
    }
    // Claims the undo and redo keys so they go no further while the panel has focus. With Control
    // held the text character may not be a letter, so the key code is checked too.
    if (mods.isCtrlDown() || mods.isCommandDown())
        return juce::CharacterFunctions::toLowerCase(key.getTextCharacter()) == 'z' ||
               key.getKeyCode() == 'Z' || key.getKeyCode() == 'z';
    return false;
}

std::unique_ptr<juce::AccessibilityHandler>
VelqAudioProcessorEditor::AboutPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this,
                                                        juce::AccessibilityRole::dialogWindow);
}
