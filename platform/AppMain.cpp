// The program's entry point: the static application object is already constructed.
#include "WinApp.h"

#include "PlatformBackend.h"
#include "WindowBackend.h"

// Defined by the window back end linked into the program.
PlatformBackend& AfxGetWindowBackend();

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    SetPlatformBackend(&AfxGetWindowBackend());
    // A dialog program ends when its dialog does: InitInstance returns FALSE and no
    // message loop follows.
    app->InitInstance();
    app->m_pMainWnd = nullptr;
    int exitCode = app->ExitInstance();
    SetPlatformBackend(nullptr);
    return exitCode;
}

int main()
{
    return AfxWinMain();
}
