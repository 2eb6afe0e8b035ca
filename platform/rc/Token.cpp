/*
 * Words a token for a reader: its text in quotes, or a phrase for the two ends.
 */
#include "Token.h"

std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Identifier:
    case TokenKind::Number:
    case TokenKind::Punct:
        return "'" + token.text + "'";
    case TokenKind::String:
        // A string of 41 bytes shows its first 37 and three dots, 40 in all.
        return token.text.size() <= 40 ? "\"" + token.text + "\"" : "\"" + token.text.substr(0, 37) + "...\"";
    case TokenKind::EndOfLine:
        return "the end of the line";
    case TokenKind::EndOfFile:
        break;
    }
    return "the end of the file";
}
