// What the Windows back end asks of the system outside its windows, in plain C++ types: the
// platform layer's own Windows-like names and <windows.h> cannot meet in one file.
#pragma once

#include <string>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// The running executable's full path, in UTF-8.
std::string ExecutablePathUtf8();
