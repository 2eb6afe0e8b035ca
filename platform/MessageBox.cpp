/*
 * Hands the text to the installed back end, captioned with the application title.
 */
#include "MessageBox.h"

#include "AppTitle.h"
#include "PlatformBackend.h"

int AfxMessageBox(const CString& text)
{
    return GetPlatformBackend().ShowMessageBox(AfxGetAppTitle(), text, MB_OK | MB_ICONEXCLAMATION);
}
