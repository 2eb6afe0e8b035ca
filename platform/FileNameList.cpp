/*
 * Writes names as one quoted line and reads such a line back. SplitFileNames decides by the first
 * character that is no blank: a double quote starts a strict list, anything else makes the whole
 * text one name.
 */
#include "FileNameList.h"

#include <string>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool QuotedFileNames(const std::vector<CString>& names, CString& text)
{
    std::string listed;
    for (const CString& name : names) {
        if (name.Str().find('"') != std::string::npos)
            return false;
        if (!listed.empty())
            listed += ' ';
        listed += '"' + name.Str() + '"';
    }
    text = CString(std::move(listed));
    return true;
}

FileNameListStatus SplitFileNames(const CString& text, std::vector<CString>& names)
{
    names.clear();
    const std::string& line = text.Str();
    std::string::size_type i = line.find_first_not_of(" \t");
    // Blank or empty text lands here too and gives one name, the text itself, not an empty list.
    if (i == std::string::npos || line[i] != '"') {
        names.push_back(text);
        return FileNameListStatus::Ok;
    }
    // Collected apart from names, so that an error halfway through the list leaves names empty.
    std::vector<CString> found;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] != '"')
            return FileNameListStatus::TextOutsideQuotes;
        std::string::size_type close = line.find('"', i + 1);
        if (close == std::string::npos)
            return FileNameListStatus::UnbalancedQuote;
        // An empty pair of quotes names no file.
        if (close == i + 1)
            return FileNameListStatus::TextOutsideQuotes;
        found.emplace_back(line.substr(i + 1, close - i - 1));
        i = close + 1;
        // Names are apart: "a""b" is no list of two.
        if (i < line.size() && !IsSpace(line[i]))
            return FileNameListStatus::TextOutsideQuotes;
    }
    names = std::move(found);
    return FileNameListStatus::Ok;
}
