#include "state/SafeNumberReader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace safenumber = velq::safenumber;

namespace
{
bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}
} // namespace

// Saved states are read again by JUCE's own reader, so wherever JUCE's is well defined
// both must give the same number and stop at the same character.
TEST(SafeNumberReader, AgreesWithJuceWhereJuceIsWellDefined)
{
    const char* texts[] = {
        "0.5",
        "  -12.25dB",
        "1e3",
        "1E-3",
        "+.5",
        ".",
        "",
        "abc",
        "nan",
        "-inf",
        "Infinity",
        "1e",
        "1e+",
        "1e-x",
        "-0",
        "0001e0005",
        "1e400",
        "1e-400",
        "0e9999",
        "4.5.6",
        "7e00000000000000000002",
        "12345678901234567890123456789",
        "0.000000000000000000000000012345678901234567890e3",
        "5e99999999", // eight exponent digits: still JUCE's own reading
    };
    for (const auto* text : texts)
    {
        const juce::String s(text);
        auto ours = s.getCharPointer();
        auto juces = s.getCharPointer();
        const auto value = safenumber::read(ours);
        const auto expected = juce::CharacterFunctions::readDoubleValue(juces);
        EXPECT_TRUE(sameDouble(value, expected))
            << "'" << text << "': " << value << " vs " << expected;
        EXPECT_EQ(ours.getAddress(), juces.getAddress()) << "'" << text << "'";
        EXPECT_FALSE(safenumber::needsSaturation(s)) << "'" << text << "'";
    }
}

// JUCE adds exponent digits up in an int (undefined behaviour past 2^31); such exponents
// mean a number far outside a double's range, as the C library reads them too.
TEST(SafeNumberReader, ExponentsBeyondAnIntReadAsTheCLibraryReadsThem)
{
    const char* texts[] = {
        "1e99999999999",         "-2.5E+0000000000000123456789012", "0.5e-999999999999",
        "-7e-99999999999999999", "999999999.5e99999999999",         "1e999999999999999999999",
    };
    std::setlocale(LC_NUMERIC, "C");
    for (const auto* text : texts)
    {
        const juce::String s(text);
        EXPECT_TRUE(safenumber::needsSaturation(s)) << text;
        EXPECT_TRUE(sameDouble(safenumber::parse(s), std::strtod(text, nullptr))) << text;
    }

    const juce::String withTail("  1e99999999999dB");
    auto p = withTail.getCharPointer();
    EXPECT_EQ(safenumber::read(p), std::numeric_limits<double>::infinity());
    EXPECT_EQ(juce::String(p), "dB") << "reading stops after the exponent, as JUCE's does";
}
