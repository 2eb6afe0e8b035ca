/*
 * Walks the text once, copying printable ASCII and valid UTF-8 and writing the rest as backslash
 * escapes. ForTerminal settles bytes below 0x80 itself and hands other positions to DecodeUtf8,
 * whose zero length marks a byte to escape alone and whose code point then goes to
 * IsFormatControl.
 */
#include "TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace {

void AppendEscape(std::string& text, const char* format, unsigned value)
{
    char escape[16];
    std::snprintf(escape, sizeof escape, format, value);
    text += escape;
}

// The length of the valid UTF-8 sequence at the start of bytes (0 if it is not one), and
// its code point.
std::size_t DecodeUtf8(std::string_view bytes, std::uint32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(0);
    std::size_t length;
    std::uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    // The minimum for each length rejects overlong forms: E0 80 AF decodes to 0x2F, below 0x800.
    // Surrogates and values past U+10FFFF, such as F4 90 80 80, are refused too.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Characters that are invisible but act on the terminal or on how the line reads.
bool IsFormatControl(std::uint32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string ForTerminal(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\n')
                shown += "\\n";
            else if (c == '\t')
                shown += "\\t";
            else if (c == '\r')
                shown += "\\r";
            else if (c == '\\')
                shown += "\\\\";
            else if (c < 0x20 || c == 0x7F)
                AppendEscape(shown, "\\x%02X", c);
            else
                shown += static_cast<char>(c);
            ++i;
            continue;
        }
        std::uint32_t codePoint = 0;
        std::size_t length = DecodeUtf8(text.substr(i), codePoint);
        // One byte is consumed, not the length its lead announced, so a good character after a
        // stray byte still shows: E1 41 becomes \xE1 and then A.
        if (length == 0) {
            AppendEscape(shown, "\\x%02X", c);
            ++i;
        } else if (IsFormatControl(codePoint)) {
            AppendEscape(shown, "\\u%04X", codePoint);
            i += length;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return shown;
}
