#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

/** Parses XML that may be damaged or hostile. JUCE's parser recurses once per nesting
    level, trusts DOCTYPE entity definitions (a self-referencing one recurses without end)
    and loops forever on some misplaced processing instructions, so the text must pass a
    strict structural check before it is handed over. */
namespace velq::safexml
{
/** Files above this size are refused before anything is read. */
inline constexpr juce::int64 maxFileBytes = 1 << 20;
/** Deeper documents are refused; presets nest two levels. */
inline constexpr int maxNestingDepth = 64;

/** True when every byte belongs to a well-formed UTF-8 sequence (shortest form, no
    surrogates, at most U+10FFFF) and none is zero. */
bool isWellFormedUtf8(std::string_view bytes);

/** True when the text is well-formed UTF-8 holding plain, well-formed XML (no DOCTYPE,
    processing instructions only before the root, only the predefined and numeric
    character references, no attribute twice in one element) whose elements nest at most
    maxDepth levels. Text after the root element is only checked for its encoding, as the
    parser ignores it. */
bool hasSafeStructure(std::string_view utf8, int maxDepth = maxNestingDepth);

/** The root element of a regular file of at most maxFileBytes in UTF-8 (or UTF-16 with
    a byte-order mark) with a safe structure; nullptr for anything else. */
std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file);

/** The same checks for bytes already in memory; nullptr when they are empty, not
    well-formed UTF-8 or not safe XML. */
std::unique_ptr<juce::XmlElement> parseUtf8(std::string_view utf8);

/** The same checks for text already in memory. */
std::unique_ptr<juce::XmlElement> parseText(const juce::String& text);
} // namespace velq::safexml
