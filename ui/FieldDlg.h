// The choice of a granule's field: the convertible fields in a list, the first one selected,
// and beside it the quality mask for index fields.
#pragma once

#include "Afx.h"

#include "resource.h"

#include <vector>

class CFieldDlg : public CDialog {
public:
    explicit CFieldDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_FIELD_DIALOG };

    std::vector<CString> m_fields;  // the convertible fields, in the file's order
    std::vector<bool> m_indexField; // for each field, whether the index rule takes it
    CString m_strField;             // the field chosen: its name, or GRID:FIELD where grids share it
    int m_nMask = 0;                // the mask chosen, an index of the masks below

    // The masks the list offers, in its order: the preset the job takes ("" for none).
    static int MaskCount();
    static CString MaskPreset(int mask);
    // The preset for the field chosen: the mask where the field is an index, else none.
    CString ChosenPreset() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnDblclkFieldList();
    afx_msg void OnSelchangeFieldList();

    void EnableMaskForSelection();

    CListBox m_listFields;
    CListBox m_listMasks;

    DECLARE_MESSAGE_MAP()
};
