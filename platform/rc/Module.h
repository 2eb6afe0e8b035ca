// The resources of one script as the parser leaves them, before they become C++ data.
#pragma once

#include "Diagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The id starts as -1, the value Windows scripts conventionally give a control that the program
// never looks up.
struct ScriptControl {
    int id = -1;
    std::string windowClass; // BUTTON, EDIT, STATIC or msctls_progress32
    std::string text;
    int iconId = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    // Refers to the file name by pointer, so whatever stores the names must outlive the module.
    Location where;
};

struct ScriptDialog {
    int id = 0;
    std::uint16_t language = 0;
    bool extended = false;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string fontName;
    int fontPointSize = 0;
    std::vector<ScriptControl> controls;
    Location where;
};

struct ScriptString {
    int id = 0;
    std::uint16_t language = 0;
    std::string text;
    Location where;
};

struct ScriptIcon {
    int id = 0;
    std::uint16_t language = 0;
    std::string fileName; // as the script names it
    std::vector<unsigned char> bytes;
    Location where;
};

struct ScriptVersionInfo {
    std::uint16_t fileVersion[4] = {};
    std::uint16_t productVersion[4] = {};
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    std::uint16_t language = 0; // of the string table
    std::uint16_t codePage = 0;
    // The vector keeps the pairs in the order they were added and does not itself refuse a
    // repeated name.
    std::vector<std::pair<std::string, std::string>> strings;
    std::uint16_t resourceLanguage = 0;
    Location where;
};

struct ScriptModule {
    std::vector<ScriptDialog> dialogs;
    std::vector<ScriptString> strings;
    std::vector<ScriptIcon> icons;
    // Empty until a version block is stored; unlike the lists above, it has room for one.
    std::optional<ScriptVersionInfo> versionInfo;
};
