#include "WinApp.h"

#include "AppTitle.h"
#include "Backend.h"
#include "Dialog.h"

namespace {

CWinApp* g_application = nullptr;

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()
// clang-format on

CWinApp::CWinApp()
{
    g_application = this;
    CString exePath = AfxGetExecutablePath();
    m_exeName = AfxGetAppTitle();
    // The help file sits beside the executable and shares its name.
    std::string helpPath = exePath.Str();
    std::string::size_type slash = helpPath.find_last_of('/');
    std::string::size_type dot = helpPath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        helpPath.erase(dot);
    m_helpFilePath = CString(helpPath + ".HLP");
    m_pszExeName = m_exeName.GetString();
}

CWinApp::~CWinApp()
{
    if (g_application == this)
        g_application = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return AfxLoadIconResource(id);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command)
{
    GetPlatformBackend().ShowHelp(m_helpFilePath, command, data);
}

void CWinApp::OnHelp()
{
    CDialog* active = AfxGetActiveDialog();
    WinHelp(HID_BASE_RESOURCE + (active ? active->m_nIDHelp : 0), HELP_CONTEXT);
}

CWinApp* AfxGetApp()
{
    return g_application;
}

CWnd* AfxGetMainWnd()
{
    return g_application ? g_application->m_pMainWnd : nullptr;
}
