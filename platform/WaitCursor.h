#pragma once

#include "PlatformBackend.h"

// Shows the wait cursor over the program's windows for its lifetime, around work that keeps
// the dialog's thread busy.
class CWaitCursor {
public:
    CWaitCursor() { GetPlatformBackend().BeginWaitCursor(); }
    ~CWaitCursor() { GetPlatformBackend().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
