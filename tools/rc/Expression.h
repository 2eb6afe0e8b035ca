// Integer expressions, as resource statements write them: C's operators and precedence
// over 64-bit values, with identifiers left to the caller.
#pragma once

#include "Token.h"

#include <cstdint>
#include <functional>
#include <vector>

// Gives an identifier's value, or reports it and returns false.
using IdentifierResolver = std::function<bool(const Token&, std::int64_t&)>;

class ExpressionParser {
public:
    ExpressionParser(const std::vector<Token>& tokens, std::size_t& pos, Diagnostics& diag, IdentifierResolver resolve);

    // One expression without top-level commas. It ends at the first token that cannot
    // continue it, which is left unread.
    bool Parse(std::int64_t& value);
    // The same, stopping before a top-level '|' (the style lists' separator).
    bool ParseWithoutOr(std::int64_t& value);

private:
    bool Binary(int level, std::int64_t& value);
    bool Unary(std::int64_t& value);
    bool Conditional(std::int64_t& value);
    bool Apply(const Token& op, std::int64_t lhs, std::int64_t rhs, std::int64_t& result);
    const Token& Peek() const;

    const std::vector<Token>& m_tokens;
    std::size_t& m_pos;
    Diagnostics& m_diag;
    IdentifierResolver m_resolve;
    int m_depth = 0;
};
