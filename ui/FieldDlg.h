// The choice of a granule's field: the convertible fields in a list, the first one selected.
#pragma once

#include "Afx.h"

#include "resource.h"

#include <vector>

class CFieldDlg : public CDialog {
public:
    explicit CFieldDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_FIELD_DIALOG };

    std::vector<CString> m_fields; // the convertible fields, in the file's order
    CString m_strField;            // the field chosen: its name, or GRID:FIELD where grids share it

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnDblclkFieldList();

    CListBox m_listFields;

    DECLARE_MESSAGE_MAP()
};
