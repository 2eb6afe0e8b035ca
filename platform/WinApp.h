// The application object: one static instance, whose InitInstance the program's start runs.
#pragma once

#include "Application.h"
#include "CString.h"
#include "Icon.h"
#include "MessageMap.h"
#include "WinTypes.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    HICON LoadIcon(UINT id) const;

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszExeName; // the executable's file name without folder and extension

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString m_exeName;
};

CWinApp* AfxGetApp();

// The program's start: installs the window back end, runs the application's
// InitInstance and ends the program.
int AfxWinMain();
