// The tokens of a resource script after preprocessing.
#pragma once

#include "Diagnostics.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TokenKind {
    Identifier,
    Number,
    String,
    Punct,
    EndOfLine, // ends a #pragma code_page line
    EndOfFile,
};

struct Token {
    TokenKind kind = TokenKind::EndOfFile;
    std::string text;       // identifier name, punctuator, or the string's decoded bytes
    std::int64_t value = 0; // for numbers
    Location where;

    bool Is(TokenKind k, const char* t) const { return kind == k && text == t; }
    bool IsPunct(const char* t) const { return Is(TokenKind::Punct, t); }
    bool IsWord(const char* t) const { return Is(TokenKind::Identifier, t); }
};

// How a token looks in a message: 'STYLE', '"text"', 'end of file'.
std::string Describe(const Token& token);

// Where to report that something is missing before tokens[pos]: at that token, or, when it
// starts a later line, at the end of the line before, where the author left something out.
Location MissingAt(const std::vector<Token>& tokens, std::size_t pos);
