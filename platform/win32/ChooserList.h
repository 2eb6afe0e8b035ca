// The answer of the system's open-file chooser, made into paths. It is plain text handling,
// so that it builds and is tested anywhere.
#pragma once

#include <string>
#include <vector>

// The paths in the chooser's buffer: each entry ends with a NUL, and an empty entry ends the
// list. One entry is the full path of the one file chosen; with OFN_ALLOWMULTISELECT and
// OFN_EXPLORER several are the folder and then the names chosen in it, which become
// folder\name. Nothing for an empty buffer.
std::vector<std::wstring> PathsFromChooserBuffer(const std::wstring& buffer);
