// Several file names in one line of text, as the Windows file dialogs show them: each in
// double quotes, separated by a space ("a.tif" "b.tif").
#pragma once

#include "CString.h"

#include <vector>

// The names quoted and separated by a space; false, and text unchanged, when a name holds a
// double quote, which the form cannot carry.
bool QuotedFileNames(const std::vector<CString>& names, CString& text);

enum class FileNameListStatus {
    Ok,
    UnbalancedQuote,   // a quote opened and never closed
    TextOutsideQuotes, // in a list, something but spaces between the quoted names, or an empty name
};

// The names the text stands for. Text whose first character but spaces is no double quote is
// one name, exactly as written (a name may hold spaces and quotes of its own); text that
// starts with one is a list of quoted names, separated by spaces. names is left empty unless
// the status is Ok.
FileNameListStatus SplitFileNames(const CString& text, std::vector<CString>& names);
