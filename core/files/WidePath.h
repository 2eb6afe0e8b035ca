// Text at the Windows system's edge: UTF-8 inside the program, UTF-16 for the system's calls,
// and the system's error codes as the errno values the rest of the program reports.
#pragma once

#include <string>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
// The errno value closest to a GetLastError code.
int ErrnoFromSystemError(unsigned long error);
// errno set from GetLastError, for the callers that read errno.
void SetErrnoFromLastError();
