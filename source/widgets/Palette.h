#pragma once

#include <juce_graphics/juce_graphics.h>

// The plug-in's colours, written 0xAARRGGBB: the inks, faces and pinks the widgets, meters and
// editor share. A shade used by one drawing step alone stays beside that step; the meters'
// needle and bypass colours stay with the meter (vu/NeedleColours.h, vu/VuScale.h).
namespace velq::ui::palette
{
// Ink: text, lines and dark faces, and the shades of it laid over light faces.
inline const juce::Colour ink{0xFF111111};
inline const juce::Colour inkSoft{0xD9111111};    // combo and flat-bar text, focus rings
inline const juce::Colour captionInk{0xBF111111}; // switch captions
inline const juce::Colour inkMuted{0x99111111};   // second-bar captions, menu headers
inline const juce::Colour inkPushDisabled{0x61111111};
inline const juce::Colour inkDisabledText{0x4C111111};
inline const juce::Colour inkEdge{0x40111111}; // card edges

// Light faces.
inline const juce::Colour background{0xFFF5F2EF}; // the editor behind the bars
inline const juce::Colour cream{0xFFFBF1EA};
inline const juce::Colour lightCream{0xFFFFF1DF}; // text on ink and pink, raised outlines
inline const juce::Colour paper{0xFFFFF4ED};
inline const juce::Colour paperShade{0xFFDED3CA};
inline const juce::Colour pressedPaper{0xFFEEE4DC};
inline const juce::Colour pressedPaperShade{0xFFCFC4BB};
inline const juce::Colour card{0xFFF7ECE4}; // About card, popup menus

// Pinks: bars and rack panels.
inline const juce::Colour bar{0xFFF9A2C4};
inline const juce::Colour pinkLight{0xFFFFC3D9};
inline const juce::Colour pink{0xFFFFADCB};
inline const juce::Colour pinkDeep{0xFFF095BD};

// Lamps, levers and the rack's screws.
inline const juce::Colour lampLit{0xFFFAF7F2};
inline const juce::Colour lampDark{0xFFBCBCBC};
inline const juce::Colour leverGrey{0xFF9A9A9A};
inline const juce::Colour screwHead{0xFF7D7D7D};
inline const juce::Colour screwSlot{0xFF646464};

// The VU meter's face: plate, dial window and the dial's printing.
namespace vuFace
{
inline const juce::Colour plateColour{0xFF3A3735};
inline const juce::Colour plateShadow{0x1F000000};
inline const juce::Colour windowRim{0xFF4D4A49};
inline const juce::Colour dialTopColour{0xFFF6F2E8};
inline const juce::Colour dialBottomColour{0xFFEFE9DC};
inline const juce::Colour glassEdge{0x12FFFFFF};
inline const juce::Colour screwHead{0xFF9F9F9F};
inline const juce::Colour screwRecess{0xFF898787};
inline const juce::Colour inkColour{0xF21F1A17};
inline const juce::Colour redInk{0xFAD22B2B};
inline const juce::Colour arcColour{0xC71F1A17};
inline const juce::Colour redZoneColour{0xEBD22B2B};
inline const juce::Colour minorTickColour{0x941F1A17};
inline const juce::Colour vuWordColour{0xFA1F1A17};
} // namespace vuFace
} // namespace velq::ui::palette
