#pragma once

#include <juce_core/juce_core.h>

/** Reads numbers from text that may be hostile, exactly as JUCE's own reader does (the
    parameter tree reads saved values with it, so both must agree), except where JUCE's
    would overflow: it adds up exponent digits in an int, so "1e99999999999" is undefined
    behaviour there. Such an exponent is saturated first; the result is what JUCE gives
    for any exponent beyond a double's range (infinity, or zero for a negative one). */
namespace velq::safenumber
{
/** Reads the leading number and moves text past it, as
    juce::CharacterFunctions::readDoubleValue does. */
double read(juce::CharPointer_UTF8& text);

/** The leading number of the text; 0 when it has none. */
double parse(const juce::String& text);

/** True when JUCE's reader alone would overflow on the text's leading number. */
bool needsSaturation(const juce::String& text);
} // namespace velq::safenumber
