#include "SafeNumberReader.h"

namespace velq::safenumber
{
namespace
{
/** Exponents of more significant digits than this are saturated to saturatedDigits: far
    outside a double's range, yet small enough that JUCE's int can still add the
    exponent of a mantissa of a gigabyte of digits. */
constexpr int maxExponentDigits = 8;
constexpr const char* saturatedDigits = "99999999";

/** Where an over-long exponent's digits begin and end in a leading number, following
    the grammar JUCE's reader uses; empty when there is none. */
struct ExponentDigits
{
    juce::CharPointer_UTF8 begin, end;
    bool found = false;
};

ExponentDigits findOverlongExponent(juce::CharPointer_UTF8 p)
{
    p = p.findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    bool digits = false, point = false;
    for (;; ++p)
    {
        if (p.isDigit())
            digits = true;
        else if (!point && *p == '.')
            point = true;
        else
            break;
    }
    // Without a digit (or for "nan" and "inf") JUCE never reads an exponent.
    if (!digits || (*p != 'e' && *p != 'E'))
        return {p, p};
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    const auto begin = p;
    while (*p == '0')
        ++p;
    int significant = 0;
    for (; p.isDigit(); ++p)
        ++significant;
    return {begin, p, significant > maxExponentDigits};
}
} // namespace

double read(juce::CharPointer_UTF8& text)
{
    const auto exponent = findOverlongExponent(text);
    if (!exponent.found)
        return juce::CharacterFunctions::readDoubleValue(text);

    const auto saturated = juce::String(text, exponent.begin) + saturatedDigits;
    auto p = saturated.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue(p);
    text = exponent.end;
    return value;
}

double parse(const juce::String& text)
{
    auto p = text.getCharPointer();
    return read(p);
}

bool needsSaturation(const juce::String& text)
{
    return findOverlongExponent(text.getCharPointer()).found;
}
} // namespace velq::safenumber
