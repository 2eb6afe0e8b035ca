#include "Lexer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace {

bool IsIdentStart(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}
// Peek's -1 lies in none of these ranges, so loops over a word also stop at the end of the text.
bool IsIdentChar(int c)
{
    return IsIdentStart(c) || IsDigit(c);
}

std::string ShowChar(int c)
{
    if (c >= 0x20 && c < 0x7F)
        return std::string("'") + static_cast<char>(c) + "'";
    static const char digits[] = "0123456789ABCDEF";
    return std::string("byte 0x") + digits[(c >> 4) & 0xF] + digits[c & 0xF];
}

} // namespace

bool IsValidUtf8(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int follow = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + follow is the index of the sequence's last byte: a lone C3 at the end has follow 1
        // and is refused before anything past the end is read.
        if (i + follow >= bytes.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

Lexer::Lexer(const std::string& text, Diagnostics& diag) : m_text(text), m_diag(diag) {}

// Bytes come back as 0 to 255, so a 0xFF in the text stays distinct from the -1 that marks the
// end.
int Lexer::Peek(std::size_t ahead) const
{
    const std::size_t at = m_pos + ahead;
    return at < m_text.size() ? static_cast<unsigned char>(m_text[at]) : -1;
}

// Stops before the newline, which the caller must still consume and, where it matters, count.
void Lexer::SkipLine()
{
    while (Peek() != -1 && Peek() != '\n')
        ++m_pos;
}

void Lexer::SkipBlanks()
{
    while (Peek() == ' ' || Peek() == '\t')
        ++m_pos;
}

// "# 12 "dir/name.h" 1": the next line is line 12 of that file. The preprocessor writes
// '\\' and '"' in the name after a backslash, and a newline as "\\n".
void Lexer::LineMarker()
{
    int line = 0;
    // The limit keeps the number within int: a value below 100000000 can take one more digit and
    // reaches 999999999 at most.
    for (; IsDigit(Peek()) && line < 100000000; ++m_pos)
        line = line * 10 + (Peek() - '0');
    SkipBlanks();
    // A marker without a name changes the line number alone; the file and m_inHeader stay as they
    // were.
    if (Peek() == '"') {
        std::string name;
        for (++m_pos; Peek() != -1 && Peek() != '"' && Peek() != '\n'; ++m_pos) {
            int c = Peek();
            if (c == '\\' && Peek(1) != -1 && Peek(1) != '\n') {
                ++m_pos;
                c = Peek() == 'n' ? '\n' : Peek();
            }
            name += static_cast<char>(c);
        }
        m_file = m_diag.FileName(name);
        const std::string ext = std::filesystem::path(name).extension().string();
        // Lines from files with these extensions yield no tokens, so C declarations pulled in by
        // #include do not reach the parser. The comparison is case-sensitive.
        m_inHeader = ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".c";
    }
    SkipLine();
    if (Peek() == '\n')
        ++m_pos;
    // Set after the marker's own newline has been passed uncounted, since the number belongs to
    // the line that follows.
    m_line = line;
    m_atLineStart = true;
}

std::string Lexer::WordAt(std::size_t at) const
{
    std::size_t end = at;
    while (end < m_text.size() && IsIdentChar(static_cast<unsigned char>(m_text[end])))
        ++end;
    return m_text.substr(at, end - at);
}

// At the start of a line: line markers, pragmas and the text of headers. True when it
// produced a token.
bool Lexer::LineStart(Token& out)
{
    if (Peek() != '#') {
        // The newline is left for Next, which counts it, so line numbers stay right across skipped
        // text.
        if (m_inHeader)
            SkipLine();
        return false;
    }
    const Location where = Here();
    ++m_pos;
    SkipBlanks();
    if (IsDigit(Peek())) {
        LineMarker();
        return false;
    }
    const bool pragma = WordAt(m_pos) == "pragma";
    if (pragma) {
        m_pos += 6;
        SkipBlanks();
    }
    if (m_inHeader || !pragma || WordAt(m_pos) != "code_page") {
        SkipLine(); // #ident, and the pragmas of other tools
        return false;
    }
    m_inPragma = true;
    out = Token{};
    out.kind = TokenKind::Punct;
    out.text = "#pragma";
    out.where = where;
    return true;
}

bool Lexer::Next(Token& out)
{
    for (;;) {
        if (m_atLineStart) {
            // Cleared before the call, so finding it set afterwards means that LineMarker ran and
            // another line is to be started.
            m_atLineStart = false;
            if (LineStart(out))
                return true;
            if (m_atLineStart)
                continue; // a line marker, which ends its own line
        }
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\f' || Peek() == '\v')
            ++m_pos;

        out = Token{};
        out.where = Here();
        const int c = Peek();
        if (c == '\n' || c == -1) {
            if (c == '\n') {
                ++m_pos;
                ++m_line;
                m_atLineStart = true;
            }
            if (m_inPragma) {
                m_inPragma = false;
                out.kind = TokenKind::EndOfLine;
                return true;
            }
            if (c == -1)
                return true; // EndOfFile
            continue;
        }
        // Tested before names, or the L of L"text" would become an identifier. The prefix is
        // dropped, so both forms give the same token.
        if (c == '"' || (c == 'L' && Peek(1) == '"')) {
            if (c == 'L')
                ++m_pos;
            return LexString(out);
        }
        if (IsDigit(c))
            return LexNumber(out);
        if (IsIdentStart(c)) {
            const std::size_t start = m_pos;
            while (IsIdentChar(Peek()))
                ++m_pos;
            out.kind = TokenKind::Identifier;
            out.text = m_text.substr(start, m_pos - start);
            return true;
        }
        // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
        static const char* const twoChar[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
        for (const char* op : twoChar) {
            if (c == op[0] && Peek(1) == op[1]) {
                m_pos += 2;
                out.kind = TokenKind::Punct;
                out.text.assign(op, 2);
                return true;
            }
        }
        // strchr also finds the terminating zero, so a NUL byte is kept out and reported as
        // unexpected.
        if (c != 0 && std::strchr(",|(){}+-*/~!&^%<>=?:#", c) != nullptr) {
            ++m_pos;
            out.kind = TokenKind::Punct;
            out.text = std::string(1, static_cast<char>(c));
            return true;
        }
        return m_diag.Error(out.where, "unexpected character " + ShowChar(c));
    }
}

bool Lexer::LexNumber(Token& out)
{
    // Takes the whole word, letters included, so 12abc is one invalid number rather than 12
    // followed by a name.
    const std::size_t start = m_pos;
    while (IsIdentChar(Peek()))
        ++m_pos;
    const std::string spelling = m_text.substr(start, m_pos - start);
    out.kind = TokenKind::Number;
    out.text = spelling;

    std::size_t i = 0;
    int base = 10;
    if (spelling.size() > 1 && spelling[0] == '0' && (spelling[1] == 'x' || spelling[1] == 'X')) {
        base = 16;
        i = 2;
    }
    // A leading zero means nothing here: resource scripts write decimal numbers.
    const char* const digits = spelling.data() + i;
    std::uint32_t value = 0;
    const auto [digitsEnd, error] = std::from_chars(digits, spelling.data() + spelling.size(), value, base);
    if (error == std::errc::result_out_of_range)
        return m_diag.Error(out.where, "number '" + spelling + "' does not fit in 32 bits");
    i = static_cast<std::size_t>(digitsEnd - spelling.data());
    // Refuses a bare "0x", where from_chars consumes nothing.
    bool suffixOk = digitsEnd > digits;
    for (std::size_t k = i; k < spelling.size() && suffixOk; ++k)
        suffixOk = spelling[k] == 'L' || spelling[k] == 'l' || spelling[k] == 'U' || spelling[k] == 'u';
    // Up to three letters L and U may follow, in either case and any order: 10UL leaves two, while
    // 10ULLL leaves four and is refused.
    if (!suffixOk || spelling.size() - i > 3)
        return m_diag.Error(out.where, "invalid number '" + spelling + "'");
    // Widened from an unsigned value, so 0xFFFFFFFF becomes 4294967295, not -1.
    out.value = static_cast<std::int64_t>(value);
    return true;
}

bool Lexer::LexString(Token& out)
{
    const Location start = Here();
    ++m_pos; // the opening quote
    std::string value;
    for (;;) {
        const int c = Peek();
        if (c == -1 || c == '\n')
            return m_diag.Error(start, "string is not closed (missing '\"' on this line)");
        ++m_pos;
        if (c == '"') {
            if (Peek() == '"') { // "" stands for one quote, as resource scripts write it
                ++m_pos;
                value += '"';
                continue;
            }
            break;
        }
        if (c != '\\') {
            value += static_cast<char>(c);
            continue;
        }
        const int e = Peek();
        static const char simpleEscapes[] = "n\nt\tr\ra\ab\bf\fv\v\\\\\"\"''";
        const char* simple = e > 0 ? std::strchr(simpleEscapes, e) : nullptr;
        // The table holds pairs of an escape letter and its value. An even index means that a
        // letter matched; a raw tab after the backslash matches at an odd one and is no escape.
        if (simple && (simple - simpleEscapes) % 2 == 0) {
            value += simple[1];
            ++m_pos;
            continue;
        }
        switch (e) {
        case 'x':
        case 'X': {
            ++m_pos;
            // At most two digits: "\x41B" is "AB".
            const char* const digits = m_text.data() + m_pos;
            unsigned char byte = 0;
            const auto digitsEnd =
                std::from_chars(digits, digits + std::min<std::size_t>(2, m_text.size() - m_pos), byte, 16).ptr;
            // Two digits cannot exceed 0xFF, so having none is the one failure to test for.
            if (digitsEnd == digits)
                return m_diag.Error(start, "'\\x' needs hexadecimal digits");
            m_pos += static_cast<std::size_t>(digitsEnd - digits);
            value += static_cast<char>(byte);
            break;
        }
        // An unknown letter is not consumed here; the next pass appends it after the backslash, or
        // reports an unclosed string if the line ends there.
        default:
            if (e >= '0' && e <= '7') {
                int byte = 0;
                // Reads at most three digits: \101 is 64 + 0 + 1 = 65, the letter A, while \777 is
                // 511 and is refused below.
                for (int count = 0; count < 3 && Peek() >= '0' && Peek() <= '7'; ++count) {
                    byte = byte * 8 + (Peek() - '0');
                    ++m_pos;
                }
                if (byte > 0xFF)
                    return m_diag.Error(start, "octal escape out of range");
                value += static_cast<char>(byte & 0xFF);
            } else {
                // Unknown escapes stay as written, so that "res\Pardovex.ico" keeps its backslash.
                value += '\\';
            }
            break;
        }
    }
    // Checked once the escapes are resolved, since they may build a character byte by byte:
    // \xC3\xA9 passes as one letter, but \xC3 alone does not.
    if (!IsValidUtf8(value))
        return m_diag.Error(start, "string is not valid UTF-8 (the script must be saved as UTF-8)");
    out.kind = TokenKind::String;
    out.text = std::move(value);
    return true;
}
