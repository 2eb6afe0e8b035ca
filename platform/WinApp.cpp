/*
 * Registers the application object for as long as it lives, so that free functions can reach it
 * and its main window, or get null.
 */
#include "WinApp.h"

#include "AppTitle.h"
#include "PlatformBackend.h"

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
    m_exeName = AfxGetAppTitle();
    // Points into m_exeName, so that string must not change afterwards.
    m_pszExeName = m_exeName.GetString();
}

CWinApp::~CWinApp()
{
    // An application constructed later has taken over the pointer, and its registration must stay.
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

CWinApp* AfxGetApp()
{
    return g_application;
}

CWnd* AfxGetMainWnd()
{
    return g_application ? g_application->m_pMainWnd : nullptr;
}

CCmdTarget* AfxGetAppCommandTarget()
{
    return g_application;
}
