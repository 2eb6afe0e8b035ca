/*
 * Supplies the wording and the place for error messages about tokens: one function names a token,
 * the other chooses where to report something left out.
 */
#include "Token.h"

#include <algorithm>

std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Identifier:
    case TokenKind::Number:
    case TokenKind::Punct:
        return "'" + token.text + "'";
    case TokenKind::String:
        // A 41-byte string shows its first 37 bytes and three dots, 40 in all.
        return token.text.size() <= 40 ? "\"" + token.text + "\"" : "\"" + token.text.substr(0, 37) + "...\"";
    case TokenKind::EndOfLine:
        return "the end of the line";
    case TokenKind::EndOfFile:
        break;
    }
    return "the end of the file";
}

Location MissingAt(const std::vector<Token>& tokens, std::size_t pos)
{
    if (tokens.empty())
        return {};
    pos = std::min(pos, tokens.size() - 1);
    const Token& here = tokens[pos];
    if (pos == 0)
        return here.where;
    const Token& before = tokens[pos - 1];
    // A change of file counts as a later line, since line numbers of different files cannot be
    // compared.
    const bool laterLine = before.where.file != here.where.file || before.where.line < here.where.line;
    return laterLine ? before.where : here.where;
}
