/*
 * Computes an expression's value while parsing it by recursive descent, without building a tree.
 * Conditional starts Binary at the loosest level, Binary works through kLevels down to Unary, and
 * Unary reads numbers, asks the resolver for identifiers and returns to Conditional for
 * parentheses. The position is the caller's own variable and moves as tokens are consumed. False
 * means that parsing stopped at an error, and the value is then not to be used.
 */
#include "Expression.h"

#include <array>
#include <limits>

namespace {

// Binary operators from the loosest to the tightest binding.
const std::array<std::vector<const char*>, 10> kLevels = {{
    {"||"},
    {"&&"},
    {"|"},
    {"^"},
    {"&"},
    {"==", "!="},
    {"<", ">", "<=", ">="},
    {"<<", ">>"},
    {"+", "-"},
    {"*", "/", "%"},
}};
// The index of "|" in kLevels, to be kept in step with that table. ParseWithoutOr starts one level
// tighter, at "^", so "||", "&&" and "?" outside parentheses also end its expression.
constexpr int kOrLevel = 2;
// Bounds the nesting of Unary calls, so a long run of prefix operators or open parentheses ends in
// an error rather than exhausting the stack.
constexpr int kMaxDepth = 200;

} // namespace

ExpressionParser::ExpressionParser(const std::vector<Token>& tokens, std::size_t& pos, Diagnostics& diag,
                                   IdentifierResolver resolve)
    : m_tokens(tokens), m_pos(pos), m_diag(diag), m_resolve(std::move(resolve))
{}

const Token& ExpressionParser::Peek() const
{
    // Stands for the end of the list, so callers can peek without checking the position; static
    // because a reference to it is returned.
    static const Token end{};
    return m_pos < m_tokens.size() ? m_tokens[m_pos] : end;
}

bool ExpressionParser::Parse(std::int64_t& value)
{
    return Conditional(value);
}

bool ExpressionParser::ParseWithoutOr(std::int64_t& value)
{
    return Binary(kOrLevel + 1, value);
}

bool ExpressionParser::Conditional(std::int64_t& value)
{
    if (!Binary(0, value))
        return false;
    if (!Peek().IsPunct("?"))
        return true;
    const Token question = Peek();
    ++m_pos;
    std::int64_t whenTrue = 0;
    std::int64_t whenFalse = 0;
    if (!Conditional(whenTrue))
        return false;
    if (!Peek().IsPunct(":"))
        return m_diag.Error(question.where, "'?' without its ':'");
    ++m_pos;
    // Recursing here groups to the right: 1 ? 2 : 0 ? 3 : 4 reads as 1 ? 2 : (0 ? 3 : 4) and gives
    // 2.
    if (!Conditional(whenFalse))
        return false;
    value = value ? whenTrue : whenFalse;
    return true;
}

bool ExpressionParser::Binary(int level, std::int64_t& value)
{
    if (level == static_cast<int>(kLevels.size()))
        return Unary(value);
    if (!Binary(level + 1, value))
        return false;
    // Taking each right operand from the next tighter level groups equal operators to the left: 10
    // - 4 - 3 is (10 - 4) - 3, which gives 3.
    for (;;) {
        const Token& op = Peek();
        bool matches = false;
        if (op.kind == TokenKind::Punct)
            for (const char* name : kLevels[level])
                matches = matches || op.text == name;
        if (!matches)
            return true;
        const Token opToken = op;
        ++m_pos;
        std::int64_t rhs = 0;
        if (!Binary(level + 1, rhs))
            return false;
        // The left operand is passed by value, so the result can be written over it.
        if (!Apply(opToken, value, rhs, value))
            return false;
    }
}

// Both operands have been computed by now, so an error on the right counts even when the left
// decides the result: 1 || 1/0 reports division by zero.
bool ExpressionParser::Apply(const Token& op, std::int64_t lhs, std::int64_t rhs, std::int64_t& result)
{
    const std::string& o = op.text;
    bool overflow = false;
    if (o == "||")
        result = (lhs || rhs);
    else if (o == "&&")
        result = (lhs && rhs);
    else if (o == "|")
        result = lhs | rhs;
    else if (o == "^")
        result = lhs ^ rhs;
    else if (o == "&")
        result = lhs & rhs;
    else if (o == "==")
        result = lhs == rhs;
    else if (o == "!=")
        result = lhs != rhs;
    else if (o == "<")
        result = lhs < rhs;
    else if (o == ">")
        result = lhs > rhs;
    else if (o == "<=")
        result = lhs <= rhs;
    else if (o == ">=")
        result = lhs >= rhs;
    else if (o == "+")
        overflow = __builtin_add_overflow(lhs, rhs, &result);
    else if (o == "-")
        overflow = __builtin_sub_overflow(lhs, rhs, &result);
    else if (o == "*")
        overflow = __builtin_mul_overflow(lhs, rhs, &result);
    else if (o == "<<" || o == ">>") {
        // Up to 62, the power of two still fits in a signed 64-bit value, which lets the left
        // shift run as a checked multiplication: 3 << 4 is 3 * 16 = 48.
        if (rhs < 0 || rhs > 62)
            return m_diag.Error(op.where, "shift by " + std::to_string(rhs) + " bits");
        if (o == ">>")
            result = lhs >> rhs;
        else
            overflow = __builtin_mul_overflow(lhs, std::int64_t{1} << rhs, &result);
    } else { // "/" and "%"
        if (rhs == 0)
            return m_diag.Error(op.where, "division by zero");
        // This quotient is one more than the largest 64-bit value, and C++ leaves both / and %
        // undefined for it, so it is caught before dividing.
        if (lhs == std::numeric_limits<std::int64_t>::min() && rhs == -1)
            overflow = true;
        else
            result = o == "/" ? lhs / rhs : lhs % rhs;
    }
    if (overflow)
        return m_diag.Error(op.where, "the value of this expression overflows");
    return true;
}

bool ExpressionParser::Unary(std::int64_t& value)
{
    if (++m_depth > kMaxDepth)
        return m_diag.Error(Peek().where, "expression nested too deeply");
    // Gives the level back on every return below, errors included.
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_depth};

    const Token token = Peek();
    if (token.kind == TokenKind::Punct &&
        (token.text == "-" || token.text == "+" || token.text == "~" || token.text == "!")) {
        ++m_pos;
        // Recursing first applies the operator nearest the operand first: -~1 is -(-2), which
        // gives 2.
        if (!Unary(value))
            return false;
        if (token.text == "-") {
            if (value == std::numeric_limits<std::int64_t>::min())
                return m_diag.Error(token.where, "the value of this expression overflows");
            value = -value;
        } else if (token.text == "~") {
            value = ~value;
        } else if (token.text == "!") {
            value = !value;
        }
        return true;
    }
    if (token.IsPunct("(")) {
        ++m_pos;
        // Inside parentheses the full grammar applies again, so ParseWithoutOr does read the '|'
        // in (1 | 2).
        if (!Conditional(value))
            return false;
        if (!Peek().IsPunct(")"))
            return m_diag.Error(MissingAt(m_tokens, m_pos), "expected ')' but found " + Describe(Peek()));
        ++m_pos;
        return true;
    }
    if (token.kind == TokenKind::Number) {
        ++m_pos;
        value = token.value;
        return true;
    }
    if (token.kind == TokenKind::Identifier) {
        ++m_pos;
        return m_resolve(token, value);
    }
    return m_diag.Error(MissingAt(m_tokens, m_pos), "expected a number but found " + Describe(token));
}
