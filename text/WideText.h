// Text at the Windows system's edge: UTF-8 inside the program, UTF-16 for the system's calls.
// The system's own conversions, which put U+FFFD for bytes that are not UTF-8 and for halves
// of UTF-16 pairs, where the standard library's would throw.
#pragma once

#include <string>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
