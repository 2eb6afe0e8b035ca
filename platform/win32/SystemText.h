// What the Windows back end asks of the system outside its windows, in plain C++ types: the
// platform layer's own Windows-like names and <windows.h> cannot meet in one file.
#pragma once

#include <string>

// The running executable's full path, in UTF-8.
std::string ExecutablePathUtf8();
