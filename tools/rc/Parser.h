// Reads the resource statements of a preprocessed script: LANGUAGE, DIALOG and DIALOGEX
// with their controls, STRINGTABLE, ICON, VERSIONINFO and #pragma code_page.
#pragma once

#include "Expression.h"
#include "Module.h"
#include "Token.h"

#include <cstdint>
#include <string>
#include <vector>

class Parser {
public:
    // Icon files are looked for next to the script that names them, then in searchDirs.
    Parser(const std::vector<Token>& tokens, Diagnostics& diag, std::vector<std::string> searchDirs);

    bool Parse(ScriptModule& module);

    // The icon files read, for the build's dependency list.
    const std::vector<std::string>& FilesRead() const { return m_filesRead; }

private:
    const Token& Peek(std::size_t ahead = 0) const;
    const Token& Take();
    Location MissingAt() const;
    bool Expect(const char* punct, const std::string& what);
    bool TakeBegin(const std::string& what);
    bool AtEnd() const;
    bool EndOfFileInside(const std::string& what, const Location& start);
    void SkipMemoryOptions();

    // Looks names up among the built-in symbols; the errors say what was expected instead
    // of a keyword, and what an unknown name is not.
    IdentifierResolver BuiltInNames(const std::string& expected, const std::string& unknown);
    bool Value(std::int64_t& value);
    // DIALOGEX statements may end in a help id, which the program has no use for.
    bool SkipHelpId(bool extended);
    bool IntValue(const std::string& what, std::int64_t min, std::int64_t max, int& out);
    bool Word32(const std::string& what, std::uint32_t& out);
    bool StyleList(std::uint32_t& style);
    bool Text(const std::string& what, std::string& out);
    // LANGUAGE's two numbers, checked; the program has one set of resources, so the
    // language they are tagged with goes no further.
    bool Language();
    bool CodePage();
    // LANGUAGE, CHARACTERISTICS and VERSION: options any resource may carry, read after
    // the keyword and checked.
    static bool IsResourceOption(const Token& option);
    bool ResourceOption(const Token& option);

    bool Dialog(int id, const Token& keyword, ScriptModule& module);
    bool Control(ScriptDialog& dialog);
    bool StringTable(ScriptModule& module);
    bool Icon(int id, const Token& keyword, ScriptModule& module);
    bool VersionInfo(const Token& keyword, ScriptModule& module);
    // The keyword opening the next statement inside a VERSIONINFO block; nullptr, with the
    // error given, at the end of the file or on anything else.
    const Token* TakeVersionKeyword(const char* keyword, const std::string& expected);
    bool VersionBlocks(ScriptVersionInfo& info, bool& haveStrings, std::vector<std::int64_t>& translations);
    bool CrossCheck(const ScriptModule& module);

    const std::vector<Token>& m_tokens;
    std::size_t m_pos = 0;
    Diagnostics& m_diag;
    std::vector<std::string> m_searchDirs;
    std::vector<std::string> m_filesRead;
    Location m_versionStart;
};
