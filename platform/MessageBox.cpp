#include "MessageBox.h"

#include "AppTitle.h"
#include "Backend.h"

int AfxMessageBox(const CString& text)
{
    return GetPlatformBackend().ShowMessageBox(AfxGetAppTitle(), text, MB_OK | MB_ICONEXCLAMATION);
}
