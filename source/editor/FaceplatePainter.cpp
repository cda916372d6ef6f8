#include "FaceplatePainter.h"

#include "editor/PanelText.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <cmath>

namespace velq::editor::faceplate
{
namespace
{
using namespace velq::ui::palette;
constexpr float bodyBlend = 0.35f;
constexpr float edgeThickness = 3.0f;
constexpr float screwInsetOfHeight = 0.029714266f;
constexpr float screwDiameter = 14.0f;
constexpr float screwTurnDegrees = 20.0f;

constexpr float makersMarkHeight = 27.0f;
constexpr float sectionNameHeight = 27.0f;

constexpr float scaleStartDegrees = 220.0f;
constexpr float scaleSweepDegrees = 280.0f;
constexpr int scaleTicks = 21;
constexpr float endLabelHeight = 19.0f;
constexpr float sin220 = 0.6427876f, cos220 = 0.7660444f; // magnitudes at the scale's ends

constexpr float steppedFontSize = 16.0f;
constexpr float steppedLabelHeight = 20.0f;

void paintScrew(juce::Graphics& g, juce::Point<float> centre)
{
    g.setColour(screwHead);
    g.fillEllipse(juce::Rectangle<float>(screwDiameter, screwDiameter).withCentre(centre));
    juce::Path slot;
    slot.addRoundedRectangle(-4.34f, -1.19f, 8.68f, 2.38f, 0.714f);
    slot.addRoundedRectangle(-1.19f, -4.34f, 2.38f, 8.68f, 0.714f);
    slot.setUsingNonZeroWinding(true);
    slot.applyTransform(juce::AffineTransform::rotation(juce::degreesToRadians(screwTurnDegrees))
                            .translated(centre));
    g.setColour(screwSlot);
    g.fillPath(slot);
}

/** Centre a caption on a point, in a box of the given size. */
void caption(juce::Graphics& g, const juce::String& text, float cx, float cy, float w, float h,
             float textHeight)
{
    velq::ui::drawPanelText(g, text, {cx - w * 0.5f, cy - h * 0.5f, w, h},
                            juce::Justification::centred, textHeight);
}

/** The scale a knob's description asks for around it. */
void paintEngraving(juce::Graphics& g, juce::Rectangle<int> knob,
                    const SideKnobDescription& description)
{
    switch (description.engraving)
    {
        case Engraving::scaleWithEnds:
            paintKnobScale(g, knob, true);
            break;
        case Engraving::scale:
            paintKnobScale(g, knob, false);
            break;
        case Engraving::steps:
            paintSteppedScale(g, knob, *description.steps);
            break;
        case Engraving::none:
            break;
    }
}

/** Midpoint of two integer coordinates, taken on their sum. */
float mid(int a, int b)
{
    return (float)(a + b) * 0.5f;
}
} // namespace

juce::Point<float> scalePoint(juce::Point<float> centre, float radius, float degrees)
{
    const auto a = juce::degreesToRadians(degrees);
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

float steppedLabelAngle(int index, int count)
{
    if (count < 2)
        return 360.0f;
    return scaleStartDegrees + scaleSweepDegrees * (float)index / (float)(count - 1);
}

void paintPanel(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& sectionName)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setGradientFill(juce::ColourGradient(pink, x, y, pink.interpolatedWith(pinkDeep, bodyBlend),
                                           x, y + h, false));
    g.fillRect(area);

    juce::ColourGradient sheen(juce::Colours::white.withAlpha((juce::uint8)0x21), x + 0.5f * w,
                               y + 0.18f * h, juce::Colours::white.withAlpha((juce::uint8)0),
                               x + 0.5f * w + 0.95f * w, y + 0.18f * h, true);
    sheen.addColour(0.45, juce::Colours::white.withAlpha((juce::uint8)0x0D));
    g.setGradientFill(sheen);
    g.fillRect(area);

    g.setColour(ink);
    g.drawRect(area, edgeThickness);

    const auto d = screwInsetOfHeight * h;
    for (auto [sx, sy] : {std::pair{0.25f, d}, {0.75f, d}, {0.25f, h - d}, {0.75f, h - d}})
        paintScrew(g, {x + sx * w, y + sy});

    const auto topLeft = juce::Justification::topLeft;
    velq::ui::drawPanelText(g, "drevin", {x + 8, y + 6, 102, 30}, topLeft, makersMarkHeight);
    velq::ui::drawPanelText(g, "audio", {x + 8, y + 25, 102, 30}, topLeft, makersMarkHeight);
    velq::ui::drawPanelText(g, "rade", {x + 8, y + 44, 102, 30}, topLeft, makersMarkHeight);
    velq::ui::drawPanelText(g, sectionName, {x, y + 6, juce::jmax(w - 8.0f, 0.0f), 32},
                            juce::Justification::topRight, sectionNameHeight);
}

void paintKnobScale(juce::Graphics& g, juce::Rectangle<int> knob, bool withEndLabels)
{
    if (knob.getWidth() <= 0 || knob.getHeight() <= 0)
        return;
    const auto ctr = knob.toFloat().getCentre();
    const auto R = 0.47f * (float)juce::jmin(knob.getWidth(), knob.getHeight());
    g.setColour(ink);
    g.drawEllipse(ctr.x - R, ctr.y - R, 2 * R, 2 * R, 1.2f);

    for (int i = 0; i < scaleTicks; ++i)
    {
        const auto a = scaleStartDegrees + (float)i * scaleSweepDegrees / (float)(scaleTicks - 1);
        const auto major = i % 5 == 0;
        const auto length = major ? 16.0f : 10.0f;
        g.drawLine(juce::Line<float>(scalePoint(ctr, R - length, a), scalePoint(ctr, R + 0.5f, a)),
                   major ? 2.1f : 1.35f);
    }
    if (!withEndLabels)
        return;
    const auto q = R + 12.0f;
    velq::ui::drawPanelText(g, "-6", {ctr.x - sin220 * q - 32, ctr.y + cos220 * q - 9, 48, 24},
                            juce::Justification::centred, endLabelHeight);
    velq::ui::drawPanelText(g, "+6", {ctr.x + sin220 * q - 16, ctr.y + cos220 * q - 9, 48, 24},
                            juce::Justification::centred, endLabelHeight);
}

void paintSteppedScale(juce::Graphics& g, juce::Rectangle<int> knob,
                       const juce::StringArray& labels)
{
    if (knob.getWidth() <= 0 || knob.getHeight() <= 0)
        return;
    const auto font = velq::ui::faceFont(steppedFontSize, true);
    g.setFont(font);
    g.setColour(ink);
    const auto ctr = knob.toFloat().getCentre();
    const auto B = 0.36f * (float)juce::jmin(knob.getWidth(), knob.getHeight()) - 5.0f;
    const auto n = labels.size();

    for (int i = 0; i < juce::jmax(n, 1); ++i)
    {
        const auto label = labels[i]; // empty when out of range
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, label, 0.0f, 0.0f);
        const auto tw = glyphs.getBoundingBox(0, -1, true).getWidth() + 4.0f;
        const auto a = juce::degreesToRadians(steppedLabelAngle(i, n));
        const auto r = B + 0.5f * std::abs(std::sin(a)) * tw +
                       0.5f * std::abs(std::cos(a)) * steppedLabelHeight;
        const juce::Point<float> p{ctr.x + r * std::sin(a), ctr.y - r * std::cos(a)};
        g.drawText(label,
                   juce::Rectangle<int>((int)std::round(p.x - tw * 0.5f),
                                        (int)std::round(p.y - 10.0f), (int)std::round(tw),
                                        (int)steppedLabelHeight),
                   juce::Justification::centred, true);
    }
}

void paintCaptions(juce::Graphics& g, const KnobBounds& k)
{
    using K = SideKnob;
    const auto a = [&k](K knob) { return k.sides[0][(size_t)knob]; };
    const auto b = [&k](K knob) { return k.sides[1][(size_t)knob]; };
    const auto above = [&g](const char* text, juce::Rectangle<int> r, int dy)
    { caption(g, text, (float)r.getCentreX(), (float)(r.getY() + dy), 110, 34, 27); };
    const auto below = [&g](const char* text, juce::Rectangle<int> r)
    { caption(g, text, (float)r.getCentreX(), (float)(r.getBottom() - 2), 132, 42, 30); };

    above("l/m", a(K::highGain), -20);
    above("r/s", b(K::highGain), -20);
    caption(g, "hf", mid(a(K::highGain).getCentreX(), b(K::highGain).getCentreX()),
            mid(a(K::highGain).getY(), b(K::highGain).getY()) - 18, 120, 42, 34);
    caption(g, "freq", mid(a(K::highFreq).getCentreX(), b(K::lowFreq).getCentreX()),
            mid(a(K::highFreq).getY(), b(K::lowFreq).getY()) + 52, 120, 42, 34);
    caption(g, "lf", mid(a(K::lowGain).getCentreX(), b(K::lowGain).getCentreX()),
            mid(a(K::lowGain).getY(), b(K::lowGain).getY()) - 18, 120, 42, 34);
    above("l/m", k.meters[0], 7);
    above("r/s", k.meters[1], 7);
    caption(g, "drive", mid(a(K::drive).getCentreX(), b(K::drive).getCentreX()),
            mid(a(K::drive).getBottom(), b(K::drive).getBottom()) + 1, 132, 42, 34);
    for (const auto& side : k.sides)
    {
        below("mix", side[(size_t)K::mix]);
        below("output", side[(size_t)K::outputTrim]);
    }
}

void paintFaceplate(juce::Graphics& g, int width, int height, const KnobBounds& knobs)
{
    const auto V = (float)width, H = (float)height;
    paintPanel(g, {0, 0, V / 2, H}, "lumo");
    paintPanel(g, {V / 2, 0, V - V / 2, H}, "corvi");
    for (const auto& side : knobs.sides)
        for (size_t i = 0; i < sideKnobCount; ++i)
            paintEngraving(g, side[i], sideKnobs()[i]);
    paintCaptions(g, knobs);
}
} // namespace velq::editor::faceplate
