// The Windows system's error codes as the errno values the rest of the program reports.
#pragma once

// The errno value closest to a GetLastError code.
int ErrnoFromSystemError(unsigned long error);
// errno set from GetLastError, for the callers that read errno.
void SetErrnoFromLastError();
