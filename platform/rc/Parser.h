// Reads the resource statements of a preprocessed script: LANGUAGE, DIALOG and DIALOGEX
// with their controls, STRINGTABLE, ICON, VERSIONINFO and #pragma code_page.
#pragma once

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

    bool Value(std::int64_t& value);
    bool IntValue(const std::string& what, std::int64_t min, std::int64_t max, int& out);
    bool Word32(const std::string& what, std::uint32_t& out);
    bool StyleList(std::uint32_t& style);
    bool Text(const std::string& what, std::string& out);
    bool Language(std::uint16_t& language);
    bool CodePage();

    bool Dialog(int id, const Token& keyword, ScriptModule& module);
    bool Control(ScriptDialog& dialog);
    bool StringTable(ScriptModule& module);
    bool Icon(int id, const Token& keyword, ScriptModule& module);
    bool VersionInfo(const Token& keyword, ScriptModule& module);
    bool VersionBlocks(ScriptVersionInfo& info, bool& haveStrings, std::vector<std::int64_t>& translations);
    bool CrossCheck(const ScriptModule& module);

    const std::vector<Token>& m_tokens;
    std::size_t m_pos = 0;
    Diagnostics& m_diag;
    std::vector<std::string> m_searchDirs;
    std::vector<std::string> m_filesRead;
    Location m_versionStart;
    std::uint16_t m_language = 0x0409; // U.S. English until a LANGUAGE statement says otherwise
};
