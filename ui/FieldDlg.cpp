#include "FieldDlg.h"

CFieldDlg::CFieldDlg(CWnd* pParent) : CDialog(CFieldDlg::IDD, pParent) {}

// Called by UpdateData: the field's box and the list's text.
void CFieldDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FIELD_NAME, m_strField);
    DDX_Text(pDX, IDC_FIELD_LIST, m_strList);
}

// clang-format off
BEGIN_MESSAGE_MAP(CFieldDlg, CDialog)
END_MESSAGE_MAP()
// clang-format on
