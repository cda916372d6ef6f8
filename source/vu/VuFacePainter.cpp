/*
 * Paints the static parts of a meter from back to front, each step covering part of the one
 * before. Two coordinate systems meet here: plate, window and screws are placed in design units
 * that FaceUnits turns into pixels, while the arc, ticks, numerals and signs take their pivot and
 * pixel radii from VuDialGeometry. Scale positions and angles come from VuScale.h, so the print
 * follows the same law as the angles computed there. Text is placed by its measured glyph bounds,
 * and nothing is kept between calls.
 */
#include "VuFacePainter.h"

#include "VuScale.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <array>
#include <cmath>

namespace velq::vu
{
namespace
{
constexpr float designUnitsAcross = 2000.0f;

using namespace velq::ui::palette::vuFace;

// The plate is centred across the 2000 units: 374 + 1626 = 2000.
constexpr float plateLeft = 374, plateTop = 258, plateRight = 1626, plateBottom = 1500;
constexpr float plateCorner = 44, plateShadowDrop = 8;
// With a radius of 598 the rim circle spans y 267 to 1463, so windowClipY at 1189 cuts its lower
// part off and leaves a flat bottom edge.
constexpr float windowCentreX = 1000, windowCentreY = 865;
constexpr float rimDiameter = 1196, dialDiameter = 1138;
constexpr float windowClipY = 1189;
constexpr float screwDiameter = 84, hexRadius = 27, hexCorner = 7;
constexpr std::array<juce::Point<float>, 4> cornerScrews{
    {{462, 346}, {1538, 346}, {462, 1345}, {1538, 1345}}};
constexpr float zeroScrewX = 1000, zeroScrewY = 1345;
constexpr float slotLength = 62, slotWidth = 18, slotCorner = 5, slotTurnDegrees = 42;

// 41 points make 40 chords over the 94 degree sweep, 2.35 degrees each, short enough to look like
// a curve.
constexpr int arcPoints = 41;
constexpr int redZonePoints = 19;
constexpr float labelFontSize = 11.07f, signFontSize = 13.8375f, vuWordFontSize = 18.62f;

struct Marking
{
    float vu;
    const char* label;
};
constexpr std::array<Marking, 11> markings{{{-20, "20"},
                                            {-10, "10"},
                                            {-7, "7"},
                                            {-5, "5"},
                                            {-3, "3"},
                                            {-2, "2"},
                                            {-1, "1"},
                                            {0, "0"},
                                            {1, "1"},
                                            {2, "2"},
                                            {3, "3"}}};
constexpr float minorTickDeflection = 0.17782794f; // -15 VU

/** Maps design units of the face onto the meter's pixels. */
struct FaceUnits
{
    // Pixels per design unit. Positions go through at(), which adds a one pixel margin, and sizes
    // through len(), which does not. With u = 0.2, x = 374 lands on 1 + 74.8 = 75.8.
    float u;
    juce::Point<float> at(float x, float y) const { return {1.0f + u * x, 1.0f + u * y}; }
    float len(float units) const { return u * units; }
    juce::Rectangle<float> box(float l, float t, float r, float b) const
    {
        return juce::Rectangle<float>(at(l, t), at(r, b));
    }
};

// Subtracts the sine because the angles count counter-clockwise with y up while screen y grows
// downwards. It takes an angle, not a scale fraction, so it can also reach points beyond the ends
// of the scale.
juce::Point<float> polar(juce::Point<float> centre, float radius, float degrees)
{
    const auto a = juce::degreesToRadians(degrees);
    return {centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)};
}

void paintPlate(juce::Graphics& g, const FaceUnits& f)
{
    // The shadow goes first, so the plate hides all of it but a band of 9 units below and 1 unit
    // at either side.
    g.setColour(plateShadow);
    g.fillRoundedRectangle(
        f.box(plateLeft, plateTop + plateShadowDrop, plateRight, plateBottom + plateShadowDrop)
            .expanded(f.len(1)),
        f.len(plateCorner));
    g.setColour(plateColour);
    g.fillRoundedRectangle(f.box(plateLeft, plateTop, plateRight, plateBottom), f.len(plateCorner));
}

void paintDialWindow(juce::Graphics& g, const FaceUnits& f)
{
    // Restores the clip on return; without it every later step would be cut to the dial window.
    const juce::Graphics::ScopedSaveState saved(g);
    juce::Path plate;
    plate.addRoundedRectangle(f.box(plateLeft, plateTop, plateRight, plateBottom),
                              f.len(plateCorner));
    // The two clips intersect: the rounded plate shape, then everything above windowClipY. The
    // second is rounded outwards to whole pixels, so its lower edge can lie a fraction of a pixel
    // below that line.
    g.reduceClipRegion(plate);
    g.reduceClipRegion(
        f.box(plateLeft, plateTop, plateRight, windowClipY).getSmallestIntegerContainer());

    const auto centre = f.at(windowCentreX, windowCentreY);
    g.setColour(windowRim);
    g.fillEllipse(
        juce::Rectangle<float>(f.len(rimDiameter), f.len(rimDiameter)).withCentre(centre));

    const auto dial =
        juce::Rectangle<float>(f.len(dialDiameter), f.len(dialDiameter)).withCentre(centre);
    // The gradient ends at the cut edge, not at the bottom of the full circle, so the bottom
    // colour is reached within the visible part.
    g.setGradientFill(juce::ColourGradient(dialTopColour, centre.x, dial.getY(), dialBottomColour,
                                           centre.x, f.at(0, windowClipY).y, false));
    g.fillEllipse(dial);
}

void paintGlassEdge(juce::Graphics& g, const FaceUnits& f)
{
    // Keeps the line visible on small meters: at u = 0.1 three units are 0.3 pixels, so 0.6 is
    // used.
    const auto height = juce::jmax(f.len(3), 0.6f);
    const auto line = f.at(plateLeft, windowClipY);
    g.setColour(glassEdge);
    g.fillRect(juce::Rectangle<float>(line.x, line.y - height * 0.5f, f.len(plateRight - plateLeft),
                                      height));
}

void paintScrewHead(juce::Graphics& g, const FaceUnits& f, juce::Point<float> centre)
{
    g.setColour(screwHead);
    g.fillEllipse(
        juce::Rectangle<float>(f.len(screwDiameter), f.len(screwDiameter)).withCentre(centre));
}

void paintHexScrew(juce::Graphics& g, const FaceUnits& f, juce::Point<float> designCentre)
{
    // paintScrewHead expects a centre in pixels, so the design position is converted first and
    // shared by head and recess.
    const auto centre = f.at(designCentre.x, designCentre.y);
    paintScrewHead(g, f, centre);
    juce::Path hexagon;
    for (int i = 0; i < 6; ++i)
    {
        // First corner 15 degrees clockwise from straight up.
        const auto a = juce::degreesToRadians(15.0f + 60.0f * (float)i);
        const juce::Point<float> corner{centre.x + f.len(hexRadius) * std::sin(a),
                                        centre.y - f.len(hexRadius) * std::cos(a)};
        if (i == 0)
            hexagon.startNewSubPath(corner);
        else
            hexagon.lineTo(corner);
    }
    // Closed before the rounding, so that the first corner is a real corner and is rounded like
    // the others.
    hexagon.closeSubPath();
    g.setColour(screwRecess);
    g.fillPath(hexagon.createPathWithRoundedCorners(f.len(hexCorner)));
}

void paintZeroAdjustScrew(juce::Graphics& g, const FaceUnits& f)
{
    const auto centre = f.at(zeroScrewX, zeroScrewY);
    paintScrewHead(g, f, centre);
    juce::Path slot;
    // Built around the origin so that the rotation turns the slot about its own middle before it
    // is moved to the screw.
    slot.addRoundedRectangle(-f.len(slotLength) * 0.5f, -f.len(slotWidth) * 0.5f, f.len(slotLength),
                             f.len(slotWidth), f.len(slotCorner));
    // Counter-clockwise on screen is a negative rotation in y-down coordinates.
    slot.applyTransform(juce::AffineTransform::rotation(-juce::degreesToRadians(slotTurnDegrees))
                            .translated(centre));
    g.setColour(screwRecess);
    g.fillPath(slot);
}

void strokePolyline(juce::Graphics& g, const juce::Array<juce::Point<float>>& points,
                    float thickness, juce::Colour colour)
{
    // One path and one stroke: drawing the chords separately would darken the joints, since the
    // colours passed in are translucent. Butt caps end the line exactly at the first and last
    // point.
    juce::Path line;
    for (int i = 0; i < points.size(); ++i)
        i == 0 ? line.startNewSubPath(points[i]) : line.lineTo(points[i]);
    g.setColour(colour);
    g.strokePath(line, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered,
                                            juce::PathStrokeType::butt));
}

void paintScaleArc(juce::Graphics& g, const VuDialGeometry& d)
{
    juce::Array<juce::Point<float>> points;
    // Dividing by arcPoints - 1 makes the first point fraction 0 and the last fraction 1, so both
    // ends of the scale are reached.
    for (int i = 0; i < arcPoints; ++i)
        points.add(d.pointAt((float)i / (float)(arcPoints - 1), d.scaleRadius));
    strokePolyline(g, points, 2.2f, arcColour);
}

void paintRedZone(juce::Graphics& g, const VuDialGeometry& d)
{
    // 1 / fullScaleDeflection is the position of 0 VU, about 0.708, which gives 137 - 94 * 0.708 =
    // 70.5 degrees. The band runs from there to 43 degrees, just inside the arc.
    const auto from = needleAngleDegrees(1.0f / fullScaleDeflection);
    juce::Array<juce::Point<float>> points;
    for (int i = 0; i < redZonePoints; ++i)
    {
        const auto t = (float)i / (float)(redZonePoints - 1);
        points.add(polar(d.pivot, d.scaleRadius - 3.0f, from + (scaleEndDegrees - from) * t));
    }
    strokePolyline(g, points, 3.4f, redZoneColour);
}

void drawRadialTick(juce::Graphics& g, const VuDialGeometry& d, float fraction, float inner,
                    float outer, float thickness)
{
    g.drawLine(juce::Line<float>(d.pointAt(fraction, inner), d.pointAt(fraction, outer)),
               thickness);
}

void paintMarkings(juce::Graphics& g, const VuDialGeometry& d)
{
    const auto font = velq::ui::vuFont(labelFontSize, false);
    const auto R = d.scaleRadius;
    for (const auto& marking : markings)
    {
        const auto fraction = scaleFractionOfVu(marking.vu);
        // 0 VU already counts as red, and its tick below is also the thickest.
        const auto isRed = marking.vu >= 0.0f;
        g.setColour(isRed ? redInk : inkColour);
        drawRadialTick(g, d, fraction, R - 7.0f, R + 3.0f, marking.vu == 0.0f ? 2.6f : 1.9f);

        const auto bounds = glyphBounds(marking.label, font);
        const auto theta = juce::degreesToRadians(needleAngleDegrees(fraction));
        // Half the label's box projected onto the tick's direction, so wide and narrow numerals
        // keep a similar gap. A 10 by 8 box needs 4 pixels at 90 degrees and about 6.4 at 45.
        const auto clearance = bounds.getWidth() * 0.5f * std::abs(std::cos(theta)) +
                               bounds.getHeight() * 0.5f * std::abs(std::sin(theta));
        drawGlyphsCentredAt(g, marking.label, font,
                            d.pointAt(fraction, R + 3.0f + 2.5f + clearance));
    }
    g.setColour(minorTickColour);
    // Takes a deflection, not a VU value: 0.1778 / 1.4125 is fraction 0.126, or about 125 degrees.
    drawRadialTick(g, d, vuDeflectionToScaleFraction(minorTickDeflection), R - 4.0f, R + 2.5f,
                   1.2f);
}

void paintSigns(juce::Graphics& g, const VuDialGeometry& d)
{
    const auto font = velq::ui::vuFont(signFontSize, true);
    g.setColour(inkColour);
    // U+2212 is the true minus sign rather than a hyphen. At 138 and 38 degrees the two signs sit
    // just outside the sweep of 137 to 43.
    drawGlyphsCentredAt(g, juce::String::charToString((juce::juce_wchar)0x2212), font,
                        polar(d.pivot, d.scaleRadius - 14.0f, 138.0f));
    g.setColour(redInk);
    drawGlyphsCentredAt(g, "+", font, polar(d.pivot, d.scaleRadius - 14.0f, 38.0f));
}

void paintVuWord(juce::Graphics& g, const VuDialGeometry& d)
{
    const auto area =
        juce::Rectangle<float>(d.dial.getX(), d.dial.getY() + 0.38f * d.dial.getHeight(),
                               d.dial.getWidth(), 22.0f)
            .toNearestInt();
    g.setColour(vuWordColour);
    g.setFont(velq::ui::vuFont(vuWordFontSize, true));
    g.drawText("vu", area, juce::Justification::centred, false);
}
} // namespace

juce::Rectangle<float> glyphBounds(const juce::String& text, const juce::Font& font)
{
    // The text is laid out with its baseline at y = 0, so the box's position is relative to that
    // baseline. The arguments 0 and -1 take in all glyphs, and true includes white space.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox(0, -1, true);
}

void drawGlyphsCentredAt(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                         juce::Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    const auto bounds = glyphs.getBoundingBox(0, -1, true);
    // Shifts by the distance from the measured centre to the wanted one, so ascent and descent of
    // the font have no influence.
    glyphs.moveRangeOfGlyphs(0, -1, centre.x - bounds.getCentreX(), centre.y - bounds.getCentreY());
    glyphs.draw(g);
}

void paintVuFace(juce::Graphics& g, const VuDialGeometry& d)
{
    // The width is rounded to a whole pixel before the division: 399.6 becomes 400 and gives 0.2
    // pixels per unit.
    const FaceUnits units{std::round(d.innerWidth) / designUnitsAcross};
    paintPlate(g, units);
    paintDialWindow(g, units);
    paintGlassEdge(g, units);
    for (const auto& screw : cornerScrews)
        paintHexScrew(g, units, screw);
    paintZeroAdjustScrew(g, units);
    paintScaleArc(g, d);
    paintRedZone(g, d);
    paintMarkings(g, d);
    paintSigns(g, d);
    paintVuWord(g, d);
}
} // namespace velq::vu
