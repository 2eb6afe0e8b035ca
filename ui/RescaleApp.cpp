#include "RescaleApp.h"

#include "RescaleDlg.h"
#include "pardovex/Program.h"

// clang-format off
BEGIN_MESSAGE_MAP(CRescaleApp, CWinApp)
END_MESSAGE_MAP()
// clang-format on

// No application name: the title is the executable's file name.
CRescaleApp::CRescaleApp() {}

// The one application object.
CRescaleApp theApp;

// Called once at start-up; the program ends when it returns.
BOOL CRescaleApp::InitInstance()
{
    // Killed during a conversion, the program removes its temporary file first.
    pardovex::RemoveTemporaryFilesOnSignals();

    CRescaleDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The dialog has closed: end the application rather than start its message pump.
    return FALSE;
}
