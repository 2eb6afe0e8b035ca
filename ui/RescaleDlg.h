// The main dialog: two paths, a progress bar and the buttons that run the conversion.
#pragma once

#include "Afx.h"

#include "resource.h"

#include <vector>

class CRescaleDlg : public CDialog {
public:
    explicit CRescaleDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_RESCALE_DIALOG };

    CProgressCtrl m_progress;
    CString m_strIn;
    CString m_strOut;
    CString m_strField;    // the granule's field chosen for the input below
    CString m_strMask;     // the quality mask for that field: a preset, empty for none
    CString m_strFieldFor; // the input the field was chosen for (one path, or several quoted)
    int m_nMask = 0;       // the mask last chosen in the field dialog, kept for the run

protected:
    HICON m_hIcon;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnInputBrowse();
    afx_msg void OnOutputBrowse();
    afx_msg void OnConvert();
    afx_msg void OnChangeOutputPath();
    afx_msg void OnAbout();
    afx_msg void OnChangeInputPath();

    void ExpandTypedPaths();
    void ChooseField(const std::vector<CString>& inputs);
    void ProposeMosaicOutput(const std::vector<CString>& inputs, const CString& field);

    DECLARE_MESSAGE_MAP()
};
