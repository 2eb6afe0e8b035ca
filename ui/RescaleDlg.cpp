#include "RescaleDlg.h"

#include "AboutDlg.h"
#include "ConvertFile.h"
#include "FieldDlg.h"
#include "FileNameList.h"
#include "MosaicOutputName.h"
#include "Resources.h"
#include "TypedPath.h"
#include "pardovex/Granule.h"
#include "pardovex/MappingRule.h"
#include "pardovex/Utf8Paths.h"

#include <algorithm>
#include <filesystem>
#include <vector>

using pardovex::ChooseMappingRule;
using pardovex::FieldOutputName;
using pardovex::GranuleField;
using pardovex::GranuleGrid;
using pardovex::IsGranule;
using pardovex::PathFromUtf8;
using pardovex::ReadGranuleContents;
using pardovex::Utf8Path;

CRescaleDlg::CRescaleDlg(CWnd* pParent) : CDialog(CRescaleDlg::IDD, pParent)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

// Called by UpdateData: TRUE takes the boxes into the paths, FALSE writes the paths into the boxes.
void CRescaleDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_INPUT_PATH, m_strIn);
    DDX_Text(pDX, IDC_OUTPUT_PATH, m_strOut);
}

// clang-format off
BEGIN_MESSAGE_MAP(CRescaleDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_INPUT_BROWSE, &CRescaleDlg::OnInputBrowse)
    ON_BN_CLICKED(IDC_OUTPUT_BROWSE, &CRescaleDlg::OnOutputBrowse)
    ON_BN_CLICKED(IDOK, &CRescaleDlg::OnConvert)
    ON_EN_CHANGE(IDC_OUTPUT_PATH, &CRescaleDlg::OnChangeOutputPath)
    ON_BN_CLICKED(IDC_ABOUT, &CRescaleDlg::OnAbout)
    ON_EN_CHANGE(IDC_INPUT_PATH, &CRescaleDlg::OnChangeInputPath)
END_MESSAGE_MAP()
// clang-format on

// Called once, after the controls exist and before the dialog shows.
BOOL CRescaleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The About entry at the end of the system menu; system commands keep their low four bits clear.
    static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX);
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        LoadResourceString(IDS_ABOUTBOX, strAboutMenu);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    return TRUE; // the focus goes to the first tab stop
}

// Called for every command of the system menu.
void CRescaleDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        OnAbout();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

// Called when the dialog needs painting; minimised, it shows the icon.
void CRescaleDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);

        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;

        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

// Called when the minimised dialog is dragged: the icon to show.
HCURSOR CRescaleDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

namespace {

void ShowResourceMessage(UINT id)
{
    CString text;
    LoadResourceString(id, text);
    AfxMessageBox(text);
}

} // namespace

// Called when "Arquivo de entrada" is pressed. Several files chosen are one mosaic: the box
// shows them as the system's chooser does, each in quotes.
void CRescaleDlg::OnInputBrowse()
{
    CFileDialog dlg(TRUE, nullptr, nullptr,
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT | OFN_EXPLORER,
                    "GEOTIFF (*.tif)|*.TIF;*.TIFF|HDF-EOS (*.hdf)|*.HDF|");
    if (dlg.DoModal() != IDOK)
        return;
    std::vector<CString> inputs;
    for (POSITION pos = dlg.GetStartPosition(); pos != nullptr;)
        inputs.push_back(dlg.GetNextPathName(pos));
    if (inputs.size() == 1) {
        m_strIn = inputs.front();
    } else if (!QuotedFileNames(inputs, m_strIn)) {
        ShowResourceMessage(IDS_INPUT_QUOTE_IN_NAME);
        return;
    }
    UpdateData(FALSE);
    if (inputs.size() > 1 && !IsGranule(PathFromUtf8(inputs.front().Str())))
        ProposeMosaicOutput(inputs, CString());
    ChooseField(inputs);
}

// Called when "Arquivo de saída" is pressed.
void CRescaleDlg::OnOutputBrowse()
{
    CFileDialog dlg(TRUE, "tif", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "GEOTIFF (*.tif)|*.TIF|");
    if (dlg.DoModal() == IDOK) {
        m_strOut = dlg.GetPathName();
        UpdateData(FALSE);
    }
}

// Called when "Converter" is pressed, or Enter while it has the focus.
void CRescaleDlg::OnConvert()
{
    // The dialog takes no input until the job returns; the cursor says so.
    std::vector<CString> inputs;
    switch (SplitFileNames(m_strIn, inputs)) {
    case FileNameListStatus::Ok:
        break;
    case FileNameListStatus::UnbalancedQuote:
        ShowResourceMessage(IDS_INPUT_UNBALANCED_QUOTE);
        return;
    case FileNameListStatus::TextOutsideQuotes:
        ShowResourceMessage(IDS_INPUT_TEXT_OUTSIDE_QUOTES);
        return;
    }
    // Each of several typed names may start with "~", as one name does.
    for (CString& input : inputs)
        input = ExpandHomeFolder(input);
    CWaitCursor wait;
    const bool chosenHere = m_strFieldFor == m_strIn;
    ConvertFile(inputs, m_strOut, m_progress, chosenHere ? m_strField : CString(), chosenHere ? m_strMask : CString());
}

// Called on every change of the output box's text.
void CRescaleDlg::OnChangeOutputPath()
{
    UpdateData(TRUE);
    ExpandTypedPaths();
}

// Called when "Sobre" is pressed.
void CRescaleDlg::OnAbout()
{
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}

// Called on every change of the input box's text: a typed path counts at once.
void CRescaleDlg::OnChangeInputPath()
{
    UpdateData(TRUE);
    ExpandTypedPaths();
}

namespace {

// A convertible field by selector, and whether the letter test gives it the index rule.
struct ListedField {
    std::string selector;
    bool index;
};

// A granule's convertible fields; false when the file cannot be read as a granule.
bool ConvertibleFields(const CString& input, std::vector<ListedField>& listed)
{
    const std::filesystem::path path = PathFromUtf8(input.Str());
    std::vector<GranuleGrid> grids;
    if (!IsGranule(path) || !ReadGranuleContents(path, grids))
        return false;
    listed.clear();
    for (const GranuleGrid& grid : grids)
        for (const GranuleField& field : grid.fields)
            if (field.convertible)
                // As the job names the field for the letter test: the path, then the field's own name.
                listed.push_back({field.selector,
                                  ChooseMappingRule(input.Str() + ":" + field.name) == pardovex::MappingRule::Index});
    return true;
}

} // namespace

// Granules chosen as the input: one of the convertible fields they all have (by selector, in
// the first one's order), the first by default, its mask for an index field, and an output
// named after the granule and the field, beside the granule (after the group, for several).
void CRescaleDlg::ChooseField(const std::vector<CString>& inputs)
{
    std::vector<ListedField> common;
    if (inputs.empty() || !ConvertibleFields(inputs.front(), common))
        return;
    for (std::size_t i = 1; i < inputs.size(); ++i) {
        std::vector<ListedField> fields;
        if (!ConvertibleFields(inputs[i], fields))
            return;
        std::erase_if(common, [&](ListedField& kept) {
            auto same = std::find_if(fields.begin(), fields.end(),
                                     [&](const ListedField& field) { return field.selector == kept.selector; });
            if (same == fields.end())
                return true;
            // The mask applies where the index rule takes the field in every input.
            kept.index = kept.index && same->index;
            return false;
        });
    }
    CFieldDlg dlg(this);
    for (const ListedField& field : common) {
        dlg.m_fields.emplace_back(field.selector.c_str());
        dlg.m_indexField.push_back(field.index);
    }
    if (dlg.m_fields.empty())
        return;
    dlg.m_strField = dlg.m_fields.front();
    dlg.m_nMask = m_nMask;
    if (dlg.DoModal() != IDOK)
        return;
    m_strField = dlg.m_strField;
    m_nMask = dlg.m_nMask;
    m_strMask = dlg.ChosenPreset();
    m_strFieldFor = m_strIn;
    if (inputs.size() > 1) {
        ProposeMosaicOutput(inputs, m_strField);
        return;
    }
    const std::filesystem::path granule = PathFromUtf8(m_strIn.Str());
    m_strOut = Utf8Path(granule.parent_path() / FieldOutputName(granule, m_strField.Str())).c_str();
    UpdateData(FALSE);
}

// Several inputs: an output beside the first, named after the group they form.
void CRescaleDlg::ProposeMosaicOutput(const std::vector<CString>& inputs, const CString& field)
{
    const std::filesystem::path first = PathFromUtf8(inputs.front().Str());
    const std::string single = field.IsEmpty() ? Utf8Path(first.filename()) : FieldOutputName(first, field.Str());
    m_strOut = Utf8Path(first.parent_path() / PathFromUtf8(MosaicOutputName(single))).c_str();
    UpdateData(FALSE);
}

// A typed "~" or "~user" is a home folder, as in the choosers; the box keeps what was typed.
void CRescaleDlg::ExpandTypedPaths()
{
    m_strIn = ExpandHomeFolder(m_strIn);
    m_strOut = ExpandHomeFolder(m_strOut);
}
