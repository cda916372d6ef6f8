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

/** True when the text is plain, well-formed XML (no DOCTYPE, processing instructions
    only before the root, only the predefined and numeric character references) whose
    elements nest at most maxDepth levels. Text
    after the root element is not examined, as the parser ignores it too. */
bool hasSafeStructure(std::string_view utf8, int maxDepth = maxNestingDepth);

/** The root element of a regular file of at most maxFileBytes in UTF-8 (or UTF-16 with
    a byte-order mark) with a safe structure; nullptr for anything else. */
std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file);

/** The same checks for text already in memory. */
std::unique_ptr<juce::XmlElement> parseText(const juce::String& text);
} // namespace velq::safexml
