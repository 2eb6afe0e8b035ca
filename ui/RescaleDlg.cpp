#include "RescaleDlg.h"

#include "AboutDlg.h"
#include "ConvertFile.h"
#include "FieldDlg.h"
#include "Resources.h"
#include "TypedPath.h"
#include "pardovex/Granule.h"
#include "pardovex/Utf8Paths.h"

#include <filesystem>
#include <vector>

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

// Called when "Arquivo de entrada" is pressed.
void CRescaleDlg::OnInputBrowse()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "GEOTIFF (*.tif)|*.TIF;*.TIFF|HDF-EOS (*.hdf)|*.HDF|");
    if (dlg.DoModal() == IDOK) {
        m_strIn = dlg.GetPathName();
        UpdateData(FALSE);
        ChooseField();
    }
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
    CWaitCursor wait;
    ConvertFile(m_strIn, m_strOut, m_progress, m_strFieldFor == m_strIn ? m_strField : CString());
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

// A granule chosen as the input: one of its convertible fields, the first by default, and an
// output named after the granule and the field, beside the granule.
void CRescaleDlg::ChooseField()
{
    std::vector<GranuleGrid> grids;
    if (!IsGranule(PathFromUtf8(m_strIn.Str())) || !ReadGranuleContents(PathFromUtf8(m_strIn.Str()), grids))
        return;
    CFieldDlg dlg(this);
    for (const GranuleGrid& grid : grids)
        for (const GranuleField& field : grid.fields)
            if (field.convertible)
                dlg.m_fields.emplace_back(field.selector.c_str());
    if (dlg.m_fields.empty())
        return;
    dlg.m_strField = dlg.m_fields.front();
    if (dlg.DoModal() != IDOK)
        return;
    m_strField = dlg.m_strField;
    m_strFieldFor = m_strIn;
    const std::filesystem::path granule = PathFromUtf8(m_strIn.Str());
    m_strOut = Utf8Path(granule.parent_path() / FieldOutputName(granule, m_strField.Str())).c_str();
    UpdateData(FALSE);
}

// A typed "~" or "~user" is a home folder, as in the choosers; the box keeps what was typed.
void CRescaleDlg::ExpandTypedPaths()
{
    m_strIn = ExpandHomeFolder(m_strIn);
    m_strOut = ExpandHomeFolder(m_strOut);
}
