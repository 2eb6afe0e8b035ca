// Dialog data exchange: moving values between a dialog's controls and its members.
#pragma once

#include "CString.h"
#include "WinTypes.h"

class CWnd;
class CListBox;
class CProgressCtrl;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL bSaveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(bSaveAndValidate) {}

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls
};

// The control's text to or from value, with no validation and no length limit.
void DDX_Text(CDataExchange* dx, int id, CString& value);
// Binds control to the dialog's control id on the first exchange.
void DDX_Control(CDataExchange* dx, int id, CProgressCtrl& control);
void DDX_Control(CDataExchange* dx, int id, CListBox& control);
