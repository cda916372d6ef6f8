/*
 * Guards the table that ties each side knob to its slider, parameter name and link group. One test
 * compares the rows with a second, handwritten list; the other opens an editor, moves each
 * parameter of both sides and reads the matching slider back. A swapped row or a wrong attachment
 * therefore fails by name.
 */
#include "editor/SideControls.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using velq::editor::LinkGroup;
using velq::editor::SideKnob;
using S = velq::editor::SideControls;

namespace
{
// Written out by hand, apart from the table: member, parameter base name and link group.
struct Expected
{
    SideKnob knob;
    juce::Slider S::*slider;
    const char* base;
    LinkGroup group;
};
const Expected expected[]{
    {SideKnob::lowGain, &S::lowGain, "LowGain", LinkGroup::eq},
    {SideKnob::lowFreq, &S::lowFreq, "LowFreq", LinkGroup::eq},
    {SideKnob::highGain, &S::highGain, "HighGain", LinkGroup::eq},
    {SideKnob::highFreq, &S::highFreq, "HighFreq", LinkGroup::eq},
    {SideKnob::drive, &S::drive, "Drive", LinkGroup::sat},
    {SideKnob::mix, &S::mix, "Mix", LinkGroup::sat},
    {SideKnob::outputTrim, &S::outputTrim, "OutputTrim", LinkGroup::sat},
};
} // namespace

TEST(SideKnobTable, EachKnobNameIndexesItsOwnRow)
{
    // The faceplate finds knobs by SideKnob in bounds read through the table's rows.
    const auto& table = velq::editor::sideKnobs();
    for (const auto& e : expected)
    {
        const auto& row = table[(size_t)e.knob];
        // Both are pointers to members, so one comparison covers the knob on either side without
        // needing an editor.
        EXPECT_EQ(row.slider, e.slider) << e.base;
        EXPECT_STREQ(row.idBase, e.base);
        EXPECT_EQ(row.group, e.group) << e.base;
    }
}

TEST(SideKnobTable, EveryKnobOfBothSidesFollowsItsOwnParameter)
{
    velq::test::EditorFixture fixture;
    fixture.setParameter("eqLink", 0.0f); // each side on its own parameters
    fixture.setParameter("satLink", 0.0f);
    auto& editor = fixture.open();
    for (int side = 0; side < 2; ++side)
        for (const auto& e : expected)
        {
            const auto id = juce::String(side == 0 ? "a" : "b") + e.base;
            auto* parameter = fixture.processor.apvts.getParameter(id);
            ASSERT_NE(parameter, nullptr) << id;
            // Converts a quarter of the normalised range into the parameter's own units, which are
            // what the slider reports and what is compared below.
            const auto target = parameter->convertFrom0to1(0.25f);
            fixture.setParameter(id, target);
            EXPECT_NEAR((editor.getSide(side).*e.slider).getValue(), target, 1.0e-3) << id;
        }
}
