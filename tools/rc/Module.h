// The resources of one script as the parser leaves them, before they become C++ data: what
// the program reads. Language tags, extended styles and font names are checked and dropped.
#pragma once

#include "Diagnostics.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct ScriptControl {
    int id = -1;
    std::string windowClass; // BUTTON, EDIT, STATIC, LISTBOX or msctls_progress32
    std::string text;
    int iconId = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    Location where;
};

struct ScriptDialog {
    int id = 0;
    bool extended = false; // DIALOGEX: its statements take a few more fields
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    int fontPointSize = 0;
    std::vector<ScriptControl> controls;
    Location where;
};

struct ScriptString {
    int id = 0;
    std::string text;
    Location where;
};

struct ScriptIcon {
    int id = 0;
    std::string fileName; // as the script names it
    std::vector<unsigned char> bytes;
    Location where;
};

// The version record is checked but not carried into the program, which reads no version
// from it; this keeps what the checks compare.
struct ScriptVersionInfo {
    std::uint16_t language = 0; // of the string table, which Translation must list
    std::uint16_t codePage = 0;
    std::set<std::string> valueNames;
    Location where;
};

struct ScriptModule {
    std::vector<ScriptDialog> dialogs;
    std::vector<ScriptString> strings;
    std::vector<ScriptIcon> icons;
    std::optional<ScriptVersionInfo> versionInfo;
};
