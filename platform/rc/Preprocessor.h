// The preprocessing a resource script gets: #include, object-like #define and #undef,
// #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma once and code_page, #error. Macros are
// expanded in the script's tokens. Included headers (.h, .hpp, .c) contribute their
// directives only, so a header shared with the program's code may hold code too.
#pragma once

#include "Token.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class Lexer;

class Preprocessor {
public:
    Preprocessor(Diagnostics& diag, std::vector<std::string> includeDirs);

    // A definition from the command line (-D NAME or -D NAME=value).
    bool DefineFromCommandLine(const std::string& definition);

    // The script's tokens, ending with an EndOfFile token.
    bool Run(const std::string& path, std::vector<Token>& tokens);

    // Every file the script read, for the build's dependency list.
    const std::vector<std::string>& FilesRead() const { return m_filesRead; }
    // Keeps a file name alive for the whole run, for the locations that point at it.
    const std::string* Intern(const std::string& name);

private:
    struct Macro {
        std::vector<Token> body;
        Location where;
    };
    struct Conditional {
        bool parentActive;
        bool active;
        bool anyTaken;
        bool seenElse;
        Location where;
    };

    bool ProcessFile(const std::string& path, const Location* includedFrom, int depth, std::vector<Token>& out);
    bool Directive(Lexer& lexer, const Token& hash, std::vector<Conditional>& conditions, bool directivesOnly,
                   int depth, std::vector<Token>& out);
    bool ReadLine(Lexer& lexer, std::vector<Token>& line, bool lenient);
    bool Include(Lexer& lexer, const Token& directive, int depth, std::vector<Token>& out);
    bool Define(const std::vector<Token>& line);
    bool EvaluateCondition(const std::vector<Token>& line, const Token& directive, bool& result);
    bool Expand(const Token& token, std::vector<Token>& out, std::vector<std::string>& active);
    bool ResolveInclude(const std::string& name, bool angled, const std::string& fromFile, std::string& resolved) const;

    Diagnostics& m_diag;
    std::vector<std::string> m_includeDirs;
    std::deque<std::string> m_names;
    std::map<std::string, Macro> m_macros;
    std::set<std::string> m_onceFiles;
    std::vector<std::string> m_filesRead;
    std::size_t m_expansionBudget = 1000000;
};

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents);
