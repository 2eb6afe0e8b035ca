#include "FieldDlg.h"

#include "Resources.h"

#include <iterator>

namespace {

struct MaskEntry {
    UINT label;
    const char* preset;
};

// The MODLAND bits of the VI Quality field, and the pixel reliability field's values.
constexpr MaskEntry kMasks[] = {
    {IDS_MASK_NONE, ""},
    {IDS_MASK_MODLAND_GOOD, "modland-good"},
    {IDS_MASK_MODLAND_CHECKED, "modland-checked"},
    {IDS_MASK_RELIABILITY_GOOD, "reliability<=0"},
    {IDS_MASK_RELIABILITY_MARGINAL, "reliability<=1"},
};

} // namespace

CFieldDlg::CFieldDlg(CWnd* pParent) : CDialog(CFieldDlg::IDD, pParent) {}

int CFieldDlg::MaskCount()
{
    return static_cast<int>(std::size(kMasks));
}

CString CFieldDlg::MaskPreset(int mask)
{
    return mask >= 0 && mask < MaskCount() ? CString(kMasks[mask].preset) : CString();
}

CString CFieldDlg::ChosenPreset() const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == m_strField)
            return i < m_indexField.size() && m_indexField[i] ? MaskPreset(m_nMask) : CString();
    return CString();
}

// clang-format off
BEGIN_MESSAGE_MAP(CFieldDlg, CDialog)
    ON_LBN_DBLCLK(IDC_FIELD_LIST, &CFieldDlg::OnDblclkFieldList)
    ON_LBN_SELCHANGE(IDC_FIELD_LIST, &CFieldDlg::OnSelchangeFieldList)
END_MESSAGE_MAP()
// clang-format on

// The fields listed, and the one proposed (the first unless told another) selected; the
// masks listed with the one last chosen selected, open only for an index field.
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
    for (const MaskEntry& mask : kMasks) {
        CString label;
        LoadResourceString(mask.label, label);
        m_listMasks.AddString(label);
    }
    m_listMasks.SetCurSel(m_nMask >= 0 && m_nMask < MaskCount() ? m_nMask : 0);
    EnableMaskForSelection();
    return TRUE;
}

// Called by UpdateData: on OK, the field selected in the list and the mask.
void CFieldDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIELD_LIST, m_listFields);
    DDX_Control(pDX, IDC_MASK_LIST, m_listMasks);
    if (pDX->m_bSaveAndValidate) {
        int selected = m_listFields.GetCurSel();
        if (selected != LB_ERR)
            m_listFields.GetText(selected, m_strField);
        int mask = m_listMasks.GetCurSel();
        if (mask != LB_ERR)
            m_nMask = mask;
    }
}

// A double click on a field takes it, as OK does.
void CFieldDlg::OnDblclkFieldList()
{
    OnOK();
}

// Another field selected: the masks open or close with it.
void CFieldDlg::OnSelchangeFieldList()
{
    EnableMaskForSelection();
}

// Only the index rule has a quality field to be masked by.
void CFieldDlg::EnableMaskForSelection()
{
    const int selected = m_listFields.GetCurSel();
    const bool index = selected >= 0 && static_cast<std::size_t>(selected) < m_indexField.size() &&
                       m_indexField[static_cast<std::size_t>(selected)];
    m_listMasks.EnableWindow(index ? TRUE : FALSE);
}
