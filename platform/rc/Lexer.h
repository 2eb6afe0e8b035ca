// Splits one file of a resource script or header into tokens.
#pragma once

#include "Token.h"

#include <string>

class Lexer {
public:
    Lexer(const std::string& text, const std::string* file, Diagnostics& diag);

    // The next token. A '#' that begins a line comes back as the punctuator "#" with
    // startsDirective set. Inside a directive the end of the line is a token of its own.
    // Lenient lexing (of lines an #if leaves out) skips what it cannot read. Returns false
    // after reporting an error.
    bool Next(Token& out, bool inDirective, bool lenient);
    bool StartsDirective() const { return m_startsDirective; }

    // For #include <name> and #include "name": the name as written, with no escapes.
    // Returns false when the rest of the line is not such a name.
    bool ReadHeaderName(std::string& name, bool& angled);
    // Skips to the end of the current line (a directive that is not interpreted).
    void SkipLine();

    int Line() const { return m_line; }
    Location Here() const { return {m_file, m_line}; }

private:
    int Peek(std::size_t ahead = 0) const;
    void SkipSpaceAndComments(bool inDirective, bool& sawSpace, bool& ok);
    bool LexNumber(Token& out, bool report);
    bool LexString(Token& out, bool lenient);

    const std::string& m_text;
    const std::string* m_file;
    Diagnostics& m_diag;
    std::size_t m_pos = 0;
    int m_line = 1;
    bool m_atLineStart = true;
    bool m_startsDirective = false;
};

bool IsValidUtf8(const std::string& bytes);
