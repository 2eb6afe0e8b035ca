#include "MessageBox.h"

#include "AppTitle.h"
#include "Backend.h"

int AfxMessageBox(const CString& text, UINT type, UINT /*helpId*/)
{
    if ((type & MB_ICONMASK) == 0) {
        UINT buttons = type & MB_TYPEMASK;
        type |= (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    }
    return GetPlatformBackend().ShowMessageBox(AfxGetAppTitle(), text, type);
}
