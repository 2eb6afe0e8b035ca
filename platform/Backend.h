// The seam between the program and whatever shows it: a window toolkit, or the headless
// back end that tests and the batch converter use. Nothing above the platform layer
// knows which one is installed.
#pragma once

#include "CString.h"
#include "WinTypes.h"

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;

    // Shows a modal message box and returns the id of the button that closed it.
    virtual int ShowMessageBox(const CString& caption, const CString& text, UINT type) = 0;
};

// Installs the back end used from now on; nullptr restores the default, which writes
// message boxes to the standard error stream.
void SetPlatformBackend(PlatformBackend* backend);
PlatformBackend& GetPlatformBackend();
