// The application: shows the main dialog and ends when it closes.
#pragma once

#include "Afx.h"

class CRescaleApp : public CWinApp {
public:
    CRescaleApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CRescaleApp theApp;
