// Splits the C preprocessor's output into tokens. Its line markers (# 12 "resource.h") give
// every token the file and line it was written at. The text of included headers (.h, .hpp,
// .hh, .c) is passed over, so a header shared with the program's code may hold C++: only
// its #defines count. A "#pragma code_page" line comes back as the punctuator "#pragma",
// its tokens and an EndOfLine token; the pragmas of other tools are passed over.
#pragma once

#include "Token.h"

#include <string>

class Lexer {
public:
    Lexer(const std::string& text, Diagnostics& diag);

    // The next token, EndOfFile at the end. Returns false after reporting an error.
    bool Next(Token& out);

private:
    int Peek(std::size_t ahead = 0) const;
    Location Here() const { return {m_file, m_line}; }
    std::string WordAt(std::size_t at) const;
    bool LineStart(Token& out);
    void LineMarker();
    void SkipLine();
    void SkipBlanks();
    bool LexNumber(Token& out);
    bool LexString(Token& out);

    const std::string& m_text;
    Diagnostics& m_diag;
    const std::string* m_file = nullptr;
    std::size_t m_pos = 0;
    int m_line = 1;
    bool m_atLineStart = true;
    bool m_inHeader = false;
    bool m_inPragma = false;
};

bool IsValidUtf8(const std::string& bytes);
