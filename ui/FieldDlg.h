// The choice of a granule's field: the convertible fields listed, the first one proposed in a
// box the user may change.
#pragma once

#include "Afx.h"

#include "resource.h"

class CFieldDlg : public CDialog {
public:
    explicit CFieldDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_FIELD_DIALOG };

    CString m_strField; // the field chosen: its name, or GRID:FIELD where grids share it
    CString m_strList;  // the convertible fields, one a line

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
