#include "state/SafeXmlReader.h"

#include <cstring>
#include <filesystem>
#include <optional>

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
        return pos > start;
    }

    bool scanStartTag(bool& selfClosed)
    {
        ++pos; // '<'
        if (!scanName())
            return false;
        for (;;)
        {
            skipWhitespace();
            if (at("/>"))
            {
                pos += 2;
                selfClosed = true;
                return true;
            }
            if (at(">"))
            {
                ++pos;
                selfClosed = false;
                return true;
            }
            if (!scanAttribute())
                return false;
        }
    }

    bool scanAttribute()
    {
        if (!scanName())
            return false;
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
};

bool startsWithUtf16ByteOrderMark(const juce::MemoryBlock& data)
{
    return data.getSize() >= 2 &&
           (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(data.getData()) ||
            juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(data.getData()));
}

/** UTF-16 with a byte-order mark, or valid UTF-8 without zero bytes; nothing else. */
std::optional<juce::String> decode(const juce::MemoryBlock& data)
{
    if (startsWithUtf16ByteOrderMark(data))
        return juce::String::createStringFromData(data.getData(), (int)data.getSize());

    const auto* bytes = static_cast<const char*>(data.getData());
    auto size = (int)data.getSize();
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(bytes))
    {
        bytes += 3;
        size -= 3;
    }
    if (std::memchr(bytes, 0, (size_t)size) != nullptr ||
        !juce::CharPointer_UTF8::isValidString(bytes, size))
        return std::nullopt;
    return juce::String::fromUTF8(bytes, size);
}

bool isRegularFile(const juce::File& file)
{
    // Devices and pipes could block or never end.
    std::error_code error;
    return std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error);
}
} // namespace

bool hasSafeStructure(std::string_view utf8, int maxDepth)
{
    return StructureScanner(utf8, maxDepth).scanDocument();
}

std::unique_ptr<juce::XmlElement> parseText(const juce::String& text)
{
    if (!hasSafeStructure(text.toRawUTF8()))
        return nullptr;
    return juce::parseXML(text);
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

    const auto text = decode(data);
    return text.has_value() ? parseText(*text) : nullptr;
}
} // namespace velq::safexml
