/*
 * Moves text between a dialog's control and a member in the direction the exchange object gives,
 * and binds control objects to their controls.
 */
#include "DataExchange.h"

#include "Wnd.h"

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    if (dx->m_bSaveAndValidate)
        dx->m_pDlgWnd->GetDlgItemText(id, value);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Control(CDataExchange* dx, int id, CProgressCtrl& control)
{
    // Binding ignores the direction flag, so it is requested on every exchange.
    dx->m_pDlgWnd->AttachProgressControl(id, control);
}

void DDX_Control(CDataExchange* dx, int id, CListBox& control)
{
    dx->m_pDlgWnd->AttachListBox(id, control);
}
