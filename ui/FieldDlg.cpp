#include "FieldDlg.h"

CFieldDlg::CFieldDlg(CWnd* pParent) : CDialog(CFieldDlg::IDD, pParent) {}

// clang-format off
BEGIN_MESSAGE_MAP(CFieldDlg, CDialog)
    ON_LBN_DBLCLK(IDC_FIELD_LIST, &CFieldDlg::OnDblclkFieldList)
END_MESSAGE_MAP()
// clang-format on

// The fields listed, and the one proposed (the first unless told another) selected.
BOOL CFieldDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    int proposed = 0;
    for (const CString& field : m_fields) {
        int index = m_listFields.AddString(field);
        if (field == m_strField)
            proposed = index;
    }
    m_listFields.SetCurSel(proposed);
    return TRUE;
}

// Called by UpdateData: on OK, the field selected in the list.
void CFieldDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIELD_LIST, m_listFields);
    if (pDX->m_bSaveAndValidate) {
        int selected = m_listFields.GetCurSel();
        if (selected != LB_ERR)
            m_listFields.GetText(selected, m_strField);
    }
}

// A double click on a field takes it, as OK does.
void CFieldDlg::OnDblclkFieldList()
{
    OnOK();
}
