#include "state/SafeXmlReader.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace velq::safexml
{
namespace
{
constexpr int maxDecimalReferenceDigits = 12; // the parser's own limits
constexpr int maxHexReferenceDigits = 8;
constexpr juce::int64 maxCodePoint = 0x10ffff;

bool isWhitespace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

/** Length of the well-formed UTF-8 sequence at the start of bytes (RFC 3629: shortest
    form, no surrogates, at most U+10FFFF), or 0 for anything else, a zero byte included. */
std::size_t utf8SequenceLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return (unsigned char)bytes[i]; };
    const auto lead = byte(0);
    if (lead != 0 && lead < 0x80)
        return 1;
    const std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                               : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                              : 0;
    if (length == 0 || bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
    const auto second = byte(1);
    const bool shortestForm = !(lead == 0xe0 && second < 0xa0) && !(lead == 0xf0 && second < 0x90);
    const bool notSurrogate = !(lead == 0xed && second >= 0xa0);
    const bool inRange = !(lead == 0xf4 && second >= 0x90);
    return shortestForm && notSurrogate && inRange ? length : 0;
}

/** Walks the text the way the parser will, but iteratively and refusing everything it
    would have to guess at, so that an accepted text nests exactly as counted. */
class StructureScanner
{
public:
    StructureScanner(std::string_view utf8, int maxDepth) : text(utf8), depthLimit(maxDepth) {}

    bool scanDocument()
    {
        int depth = 0;
        for (;;)
        {
            if (pos >= text.size())
                return false; // the root element never closed
            if (at("<!--"))
            {
                if (!skipPast("<!--", "-->"))
                    return false;
            }
            else if (at("<?"))
            {
                // Inside an element the parser can loop forever on "<?pi?>text".
                if (depth > 0 || !skipPast("<?", "?>"))
                    return false;
            }
            else if (at("<![CDATA["))
            {
                if (depth == 0 || !skipPast("<![CDATA[", "]]>"))
                    return false;
            }
            else if (at("</"))
            {
                if (depth == 0 || !scanEndTag())
                    return false;
                if (--depth == 0)
                    return true;
            }
            else if (at("<"))
            {
                bool selfClosed = false;
                if (!scanStartTag(selfClosed))
                    return false;
                if (selfClosed && depth == 0)
                    return true;
                if (!selfClosed && ++depth > depthLimit)
                    return false;
            }
            else if (depth == 0)
            {
                if (!isWhitespace(text[pos++]))
                    return false; // text before the root element
            }
            else if (at("&"))
            {
                if (!scanReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }
    }

private:
    bool at(std::string_view token) const { return text.substr(pos, token.size()) == token; }

    /** Skips a construct; the terminator is searched after the opener, as the parser
        does, so "<!-->" does not close itself. */
    bool skipPast(std::string_view opener, std::string_view terminator)
    {
        const auto found = text.find(terminator, pos + opener.size());
        if (found == std::string_view::npos)
            return false;
        pos = found + terminator.size();
        return true;
    }

    void skipWhitespace()
    {
        while (pos < text.size() && isWhitespace(text[pos]))
            ++pos;
    }

    bool scanName()
    {
        const auto start = pos;
        while (pos < text.size() && isNameChar(text[pos]))
            ++pos;
        lastName = text.substr(start, pos - start);
        return pos > start;
    }

    /** XML forbids an attribute twice in one element; JUCE would keep both, and the
        copy it plays could differ from the copy it saves. */
    bool attributeNamesAreUnique()
    {
        std::sort(attributeNames.begin(), attributeNames.end());
        return std::adjacent_find(attributeNames.begin(), attributeNames.end()) ==
               attributeNames.end();
    }

    bool scanStartTag(bool& selfClosed)
    {
        ++pos; // '<'
        if (!scanName())
            return false;
        attributeNames.clear();
        for (;;)
        {
            skipWhitespace();
            if (at("/>") || at(">"))
            {
                selfClosed = at("/>");
                pos += selfClosed ? 2 : 1;
                return attributeNamesAreUnique();
            }
            if (!scanAttribute())
                return false;
        }
    }

    bool scanAttribute()
    {
        if (!scanName())
            return false;
        attributeNames.push_back(lastName);
        skipWhitespace();
        if (!at("="))
            return false;
        ++pos;
        skipWhitespace();
        return scanQuotedValue();
    }

    bool scanQuotedValue()
    {
        if (!at("\"") && !at("'"))
            return false;
        const auto quote = text[pos++];
        while (pos < text.size())
        {
            const auto c = text[pos];
            if (c == quote)
            {
                ++pos;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&')
            {
                if (!scanReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }
        return false;
    }

    bool scanEndTag()
    {
        pos += 2; // "</"
        if (!scanName())
            return false;
        skipWhitespace();
        if (!at(">"))
            return false;
        ++pos;
        return true;
    }

    /** "&amp;" and its four siblings, "&#N;" or "&#xH;" naming a Unicode code point. */
    bool scanReference()
    {
        ++pos; // '&'
        for (auto name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            if (at(name))
            {
                pos += std::string_view(name).size();
                return true;
            }
        if (!at("#"))
            return false;
        ++pos;
        const bool hex = at("x") || at("X");
        if (hex)
            ++pos;
        return scanCodePoint(hex ? 16 : 10,
                             hex ? maxHexReferenceDigits : maxDecimalReferenceDigits);
    }

    bool scanCodePoint(int base, int maxDigits)
    {
        juce::int64 value = 0;
        int digits = 0;
        for (; pos < text.size() && text[pos] != ';'; ++pos, ++digits)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue(
                (juce::juce_wchar)(unsigned char)text[pos]);
            if (digit < 0 || digit >= base || digits >= maxDigits)
                return false;
            value = value * base + digit;
        }
        if (pos >= text.size() || digits == 0 || value == 0 || value > maxCodePoint)
            return false;
        ++pos; // ';'
        return true;
    }

    std::string_view text;
    int depthLimit;
    std::size_t pos = 0;
    std::string_view lastName;
    std::vector<std::string_view> attributeNames;
};

bool startsWithUtf16ByteOrderMark(const juce::MemoryBlock& data)
{
    return data.getSize() >= 2 &&
           (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(data.getData()) ||
            juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(data.getData()));
}

bool isRegularFile(const juce::File& file)
{
    // Devices and pipes could block or never end.
    std::error_code error;
    return std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error);
}
} // namespace

bool isWellFormedUtf8(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const auto length = utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

bool hasSafeStructure(std::string_view utf8, int maxDepth)
{
    // JUCE's decoder swallows whatever follows a lead byte unchecked (reading past the end
    // of the text, or hiding markup that this byte-wise walk took for text): only
    // well-formed UTF-8 is walked, and then both see the same characters.
    return isWellFormedUtf8(utf8) && StructureScanner(utf8, maxDepth).scanDocument();
}

std::unique_ptr<juce::XmlElement> parseUtf8(std::string_view utf8)
{
    // Checked before JUCE converts it: the conversion itself trusts the encoding.
    if (utf8.empty() || !hasSafeStructure(utf8))
        return nullptr;
    return juce::parseXML(juce::String::fromUTF8(utf8.data(), (int)utf8.size()));
}

std::unique_ptr<juce::XmlElement> parseText(const juce::String& text)
{
    return parseUtf8(text.toRawUTF8());
}

std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file)
{
    if (!isRegularFile(file) || file.getSize() > maxFileBytes)
        return nullptr;

    juce::FileInputStream input(file);
    if (!input.openedOk())
        return nullptr;
    juce::MemoryBlock data;
    input.readIntoMemoryBlock(data, (ssize_t)maxFileBytes + 1); // it may have grown
    if ((juce::int64)data.getSize() > maxFileBytes)
        return nullptr;

    if (startsWithUtf16ByteOrderMark(data))
        return parseText(juce::String::createStringFromData(data.getData(), (int)data.getSize()));
    auto bytes = std::string_view(static_cast<const char*>(data.getData()), data.getSize());
    if (bytes.size() >= 3 && juce::CharPointer_UTF8::isByteOrderMark(bytes.data()))
        bytes.remove_prefix(3);
    return parseUtf8(bytes);
}
} // namespace velq::safexml
