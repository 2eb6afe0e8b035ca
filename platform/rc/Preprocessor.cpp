#include "Preprocessor.h"

#include "Expression.h"
#include "Lexer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The script itself is at depth 0, so 32 nested levels are accepted and the next is refused. This
// stops a header that includes itself from recursing until the stack is full.
constexpr int kMaxIncludeDepth = 32;
constexpr std::size_t kMaxMacroNesting = 256;

// Gives different spellings of one path the same key for m_onceFiles, so that "a/../b.h" and "b.h"
// match when both name the same file. If the path cannot be resolved, the spelling given serves as
// the key.
std::string Canonical(const std::string& path)
{
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// The comparison is case-sensitive: an included "strings.rc" or "defs.H" contributes its tokens as
// well as its directives.
bool OnlyDirectivesCount(const std::string& path)
{
    const std::string ext = fs::path(path).extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".c";
}

// Ignores position and spacing, so the same definition met in two files still matches. Passing
// both end iterators makes lists of different lengths unequal instead of reading past the shorter
// one.
bool SameTokens(const std::vector<Token>& a, const std::vector<Token>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Token& x, const Token& y) { return x.kind == y.kind && x.text == y.text; });
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    std::error_code ec;
    // Rejects missing paths and also directories, which some platforms let a stream open. The
    // error_code overload keeps a failed lookup from throwing.
    if (!fs::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    // Checks bad() on the input alone: inserting an empty file sets the fail bit of buffer, not of
    // in, so an empty file is a success with empty contents.
    return !in.bad();
}

Preprocessor::Preprocessor(Diagnostics& diag, std::vector<std::string> includeDirs)
    : m_diag(diag), m_includeDirs(std::move(includeDirs))
{
    // Lets headers shared with the program's code keep script-only definitions apart.
    Macro invoked;
    // Built by hand because no lexer runs here. Text and value must agree: SameTokens compares the
    // text when a script defines RC_INVOKED itself, while conditions need the number.
    Token one;
    one.kind = TokenKind::Number;
    one.text = "1";
    one.value = 1;
    invoked.body.push_back(one);
    invoked.where.file = Intern("<built-in>");
    m_macros["RC_INVOKED"] = invoked;
}

// The same name yields the same pointer. The names sit in a deque because push_back there leaves
// existing elements where they are; a vector would move them and break the locations already
// handed out.
const std::string* Preprocessor::Intern(const std::string& name)
{
    for (const std::string& known : m_names)
        if (known == name)
            return &known;
    m_names.push_back(name);
    return &m_names.back();
}

bool Preprocessor::DefineFromCommandLine(const std::string& definition)
{
    const std::size_t equals = definition.find('=');
    const std::string name = definition.substr(0, equals);
    const std::string value = equals == std::string::npos ? "1" : definition.substr(equals + 1);
    // Rewrites the option as the rest of a #define line, so Define applies the same rules to it:
    // "A" becomes "A 1", "A=B=2" becomes "A B=2", and "A=" gives an empty body. The newline ends
    // the line for ReadLine, and the text needs a name of its own because the lexer keeps a
    // reference to it.
    const std::string text = name + " " + value + "\n";
    const std::string* where = Intern("<command line>");
    Lexer lexer(text, where, m_diag);
    std::vector<Token> line;
    if (!ReadLine(lexer, line, false))
        return false;
    return Define(line);
}

bool Preprocessor::Run(const std::string& path, std::vector<Token>& tokens)
{
    tokens.clear();
    return ProcessFile(path, nullptr, 0, tokens);
}

bool Preprocessor::ProcessFile(const std::string& path, const Location* includedFrom, int depth,
                               std::vector<Token>& out)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        if (includedFrom)
            return m_diag.Error(*includedFrom, "cannot read include file '" + path + "'");
        return m_diag.Error(path, "cannot read this file");
    }
    if (m_onceFiles.count(Canonical(path)))
        return true;
    m_filesRead.push_back(path);

    // The top file contributes its tokens whatever its extension is.
    const bool directivesOnly = depth > 0 && OnlyDirectivesCount(path);
    Lexer lexer(text, Intern(path), m_diag);
    std::vector<Conditional> conditions;
    std::vector<std::string> expanding;
    for (;;) {
        // Worked out anew for each token, since Directive may have opened, switched or closed a
        // block.
        const bool active = conditions.empty() || conditions.back().active;
        Token token;
        if (!lexer.Next(token, false, !active || directivesOnly))
            return false;
        if (token.kind == TokenKind::EndOfFile) {
            if (!conditions.empty())
                return m_diag.Error(conditions.back().where, "this #if is not closed by an #endif in its file");
            // Only the top file passes on its end mark, so included tokens run straight on into
            // those of the including file.
            if (depth == 0)
                out.push_back(token);
            return true;
        }
        if (lexer.StartsDirective()) {
            if (!Directive(lexer, token, conditions, directivesOnly, depth, out))
                return false;
            continue;
        }
        if (!active || directivesOnly)
            continue;
        if (!Expand(token, out, expanding))
            return false;
    }
}

// On success the line ends with an EndOfLine token, so line[0] exists and a size of 2 means one
// real token. The loop has no other successful exit and relies on the lexer to deliver that token
// even on the last line of a file.
bool Preprocessor::ReadLine(Lexer& lexer, std::vector<Token>& line, bool lenient)
{
    line.clear();
    for (;;) {
        Token token;
        if (!lexer.Next(token, true, lenient))
            return false;
        line.push_back(token);
        if (token.kind == TokenKind::EndOfLine)
            return true;
    }
}

// Conditional directives are handled first, even in skipped text, because nested blocks must be
// counted to find the right #endif. Other directives take effect only when the current block is
// active.
bool Preprocessor::Directive(Lexer& lexer, const Token& hash, std::vector<Conditional>& conditions, bool directivesOnly,
                             int depth, std::vector<Token>& out)
{
    const bool active = conditions.empty() || conditions.back().active;
    Token name;
    if (!lexer.Next(name, true, !active || directivesOnly))
        return false;
    if (name.kind == TokenKind::EndOfLine)
        return true; // a lone '#'
    if (name.kind != TokenKind::Identifier) {
        if (!active) {
            lexer.SkipLine();
            return true;
        }
        return m_diag.Error(name.where, "expected a directive name after '#' but found " + Describe(name));
    }
    const std::string& directive = name.text;
    std::vector<Token> line;

    if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
        Conditional condition{active, false, false, false, name.where};
        if (!active) {
            // A block nested in skipped text counts as already decided, so none of its branches
            // can become active. Its condition is skipped unread and may use names or syntax that
            // would fail to evaluate.
            condition.anyTaken = true;
            lexer.SkipLine();
        } else {
            if (!ReadLine(lexer, line, false))
                return false;
            bool result = false;
            if (directive == "if") {
                if (!EvaluateCondition(line, name, result))
                    return false;
            } else {
                // The two tokens are the name and the end of the line.
                if (line.size() != 2 || line[0].kind != TokenKind::Identifier)
                    return m_diag.Error(name.where, "#" + directive + " needs one macro name");
                // The count is 0 or 1: #ifdef wants 1 and #ifndef wants 0. For a defined name,
                // #ifndef compares 1 with 0 and gives false.
                result = m_macros.count(line[0].text) == (directive == "ifdef" ? 1u : 0u);
            }
            condition.active = result;
            condition.anyTaken = result;
        }
        conditions.push_back(condition);
        return true;
    }
    if (directive == "elif" || directive == "else" || directive == "endif") {
        if (conditions.empty())
            return m_diag.Error(name.where, "#" + directive + " without #if");
        Conditional& condition = conditions.back();
        if (directive == "endif") {
            // The reference condition is dead after this pop and must not be used again.
            conditions.pop_back();
            lexer.SkipLine();
            return true;
        }
        if (condition.seenElse)
            return m_diag.Error(name.where, "#" + directive + " after #else");
        if (directive == "else") {
            // Active only if the surrounding text is and no earlier branch was taken: after "#if
            // 0" the #else part is read, after "#if 1" it is skipped.
            condition.active = condition.parentActive && !condition.anyTaken;
            condition.anyTaken = true;
            condition.seenElse = true;
            lexer.SkipLine();
            return true;
        }
        // The expression is evaluated only while the choice is still open. After a taken branch it
        // is skipped unread, so errors in it go unreported.
        if (condition.parentActive && !condition.anyTaken) {
            if (!ReadLine(lexer, line, false))
                return false;
            bool result = false;
            if (!EvaluateCondition(line, name, result))
                return false;
            condition.active = result;
            condition.anyTaken = result;
        } else {
            condition.active = false;
            lexer.SkipLine();
        }
        return true;
    }
    if (!active) {
        lexer.SkipLine();
        return true;
    }
    if (directive == "include")
        return Include(lexer, name, depth, out);
    if (directive == "define" || directive == "undef") {
        // Headers shared with program code may define macros with text the script lexer cannot
        // read, so their lines are read leniently.
        if (!ReadLine(lexer, line, directivesOnly))
            return false;
        if (directive == "define")
            return Define(line);
        if (line.size() != 2 || line[0].kind != TokenKind::Identifier)
            return m_diag.Error(name.where, "#undef needs one macro name");
        m_macros.erase(line[0].text);
        return true;
    }
    if (directive == "pragma") {
        if (!ReadLine(lexer, line, true))
            return false;
        if (line[0].IsWord("once")) {
            // Uses the same key as the check in ProcessFile. The current pass carries on; later
            // inclusions are the ones skipped.
            m_onceFiles.insert(Canonical(*hash.where.file));
        } else if (line[0].IsWord("code_page")) {
            // The five tokens are code_page, the two parentheses, the number and the end of the
            // line.
            if (line.size() != 5 || !line[1].IsPunct("(") || line[2].kind != TokenKind::Number || !line[3].IsPunct(")"))
                return m_diag.Error(name.where, "expected '#pragma code_page(65001)'");
            if (line[2].value != 65001)
                return m_diag.Error(line[2].where,
                                    "code page " + line[2].text + " is not supported: scripts are UTF-8 (65001)");
        }
        return true; // other pragmas belong to other tools
    }
    if (directive == "error") {
        if (!ReadLine(lexer, line, true))
            return false;
        // The message is rebuilt from tokens with one space between them, so the original spacing
        // is lost; strings get their quotes back.
        std::string text;
        for (const Token& token : line)
            if (token.kind != TokenKind::EndOfLine)
                text += (text.empty() ? "" : " ") +
                        (token.kind == TokenKind::String ? "\"" + token.text + "\"" : token.text);
        return m_diag.Error(name.where, "#error " + text);
    }
    if (directive == "line" || directive == "warning" || directive == "ident") {
        lexer.SkipLine();
        return true;
    }
    return m_diag.Error(name.where, "unknown directive '#" + directive + "'");
}

bool Preprocessor::Include(Lexer& lexer, const Token& directive, int depth, std::vector<Token>& out)
{
    std::string name;
    bool angled = false;
    // Must come before ReadLine, which would split a name such as <a/b.h> into ordinary tokens.
    if (!lexer.ReadHeaderName(name, angled))
        return m_diag.Error(directive.where, "expected #include \"file\" or #include <file>");
    std::vector<Token> rest;
    if (!ReadLine(lexer, rest, false))
        return false;
    if (rest.size() != 1)
        return m_diag.Error(rest[0].where, "unexpected " + Describe(rest[0]) + " after the file name");
    if (depth + 1 > kMaxIncludeDepth)
        return m_diag.Error(directive.where,
                            "#include nested more than " + std::to_string(kMaxIncludeDepth) + " levels deep");
    std::string resolved;
    // Just one kind of missing file is tolerated: an angled name inside a header. A missing quoted
    // name, or any missing name in the script itself, reaches the error below because resolved is
    // still empty.
    const bool fromHeader = depth > 0 && OnlyDirectivesCount(*directive.where.file);
    if (!ResolveInclude(name, angled, *directive.where.file, resolved) && fromHeader && angled)
        return true; // a system header of the program's code: it defines nothing for scripts
    if (resolved.empty())
        return m_diag.Error(directive.where, "cannot find include file '" + name + "'");
    return ProcessFile(resolved, &directive.where, depth + 1, out);
}

bool Preprocessor::ResolveInclude(const std::string& name, bool angled, const std::string& fromFile,
                                  std::string& resolved) const
{
    // Scripts may write "res\app.ico" style paths, so backslashes become slashes before the path
    // is split.
    std::string portable = name;
    std::replace(portable.begin(), portable.end(), '\\', '/');
    std::vector<fs::path> candidates;
    if (fs::path(portable).is_absolute()) {
        candidates.emplace_back(portable);
    } else {
        // A quoted name is tried next to the including file first, then in the include folders in
        // their given order. The first regular file wins.
        if (!angled)
            candidates.push_back(fs::path(fromFile).parent_path() / portable);
        for (const std::string& dir : m_includeDirs)
            candidates.push_back(fs::path(dir) / portable);
    }
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            resolved = candidate.lexically_normal().string();
            return true;
        }
    }
    return false;
}

bool Preprocessor::Define(const std::vector<Token>& line)
{
    if (line.empty() || line[0].kind != TokenKind::Identifier)
        return m_diag.Error(line.empty() ? Location{} : line[0].where, "#define needs a macro name");
    const Token& name = line[0];
    if (name.text == "defined")
        return m_diag.Error(name.where, "'defined' cannot be a macro name");
    // The space decides, as in C: "F(x)" would take parameters, while "F (x)" is a plain macro
    // whose body is "(x)".
    if (line.size() > 1 && line[1].IsPunct("(") && !line[1].spaceBefore)
        return m_diag.Error(name.where, "macros with parameters are not supported");
    Macro macro;
    macro.where = name.where;
    // Drops the name and the end-of-line token: "A 1 + 2" stores three tokens and "A" alone stores
    // none. The line must end with that extra token, or the range would be invalid.
    macro.body.assign(line.begin() + 1, line.end() - 1);
    const auto existing = m_macros.find(name.text);
    if (existing != m_macros.end() && !SameTokens(existing->second.body, macro.body)) {
        const Location& first = existing->second.where;
        return m_diag.Error(name.where, "'" + name.text + "' is defined again with another value (first at " +
                                            (first.file ? *first.file : std::string("?")) + ":" +
                                            std::to_string(first.line) + ")");
    }
    m_macros[name.text] = std::move(macro);
    return true;
}

bool Preprocessor::EvaluateCondition(const std::vector<Token>& line, const Token& directive, bool& result)
{
    std::vector<Token> expanded;
    std::vector<std::string> expanding;
    // Stops before the end-of-line token, so line[i + 1] always exists. The operand of defined is
    // taken before expansion, since expanding it would replace the very name being asked about.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const Token& token = line[i];
        if (token.IsWord("defined")) {
            const bool parenthesised = line[i + 1].IsPunct("(");
            const std::size_t at = i + (parenthesised ? 2 : 1);
            if (at >= line.size() || line[at].kind != TokenKind::Identifier ||
                (parenthesised && (at + 1 >= line.size() || !line[at + 1].IsPunct(")"))))
                return m_diag.Error(token.where, "'defined' needs a macro name");
            Token value = token;
            value.kind = TokenKind::Number;
            value.value = m_macros.count(line[at].text) ? 1 : 0;
            value.text = std::to_string(value.value);
            expanded.push_back(value);
            // Moves to the last token used, and the loop steps past it. For "defined ( A )"
            // starting at 0, at is 2 and i becomes 3; for "defined A" both are 1.
            i = at + (parenthesised ? 1 : 0);
            continue;
        }
        if (!Expand(token, expanded, expanding))
            return false;
    }
    if (expanded.empty())
        return m_diag.Error(directive.where, "#" + directive.text + " needs an expression");
    // Puts back the end mark, which stops the parser and is what pos must point at afterwards. In
    // "#if 1 2" pos stops at the 2, which is reported.
    expanded.push_back(line.back());
    std::size_t pos = 0;
    ExpressionParser parser(expanded, pos, m_diag, [](const Token&, std::int64_t& value) {
        value = 0; // as in C, a name that is no macro counts as 0
        return true;
    });
    std::int64_t value = 0;
    if (!parser.Parse(value))
        return false;
    if (expanded[pos].kind != TokenKind::EndOfLine)
        return m_diag.Error(expanded[pos].where, "unexpected " + Describe(expanded[pos]) + " in #" + directive.text);
    result = value != 0;
    return true;
}

// Works depth first, with active holding the names being expanded. A name already there is copied
// unchanged, so with A defined as B and B as A, expanding A ends and yields A. On success active
// is left as it was found.
bool Preprocessor::Expand(const Token& token, std::vector<Token>& out, std::vector<std::string>& active)
{
    const auto macro = token.kind == TokenKind::Identifier ? m_macros.find(token.text) : m_macros.end();
    if (macro == m_macros.end() || std::find(active.begin(), active.end(), token.text) != active.end()) {
        out.push_back(token);
        return true;
    }
    if (active.size() >= kMaxMacroNesting)
        return m_diag.Error(token.where, "macros nested too deeply while expanding '" + token.text + "'");
    const std::vector<Token>& body = macro->second.body;
    // Nesting alone does not limit size: thirty macros that each use the previous one twice would
    // yield about a billion tokens. The budget falls with each body expanded and is never
    // refilled.
    if (body.size() > m_expansionBudget)
        return m_diag.Error(token.where, "macro expansion grows too large");
    m_expansionBudget -= body.size();
    active.push_back(token.text);
    for (Token part : body) {
        part.where = token.where; // errors point at the use, where the author looks
        if (!Expand(part, out, active))
            return false;
    }
    active.pop_back();
    return true;
}
