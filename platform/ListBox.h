// A single-selection list box as the dialogs use it: strings added in order, one of them
// selected. What it holds lives in the back end's control, which the box only addresses.
#pragma once

#include "CString.h"
#include "WinTypes.h"

constexpr int LB_ERR = -1;

// What a back end provides for one list box; indexes count from 0. Its notifications
// (LBN_SELCHANGE, LBN_DBLCLK) reach the dialog as WM_COMMAND when the box has LBS_NOTIFY.
class ListBoxView {
public:
    virtual ~ListBoxView() = default;
    // The new string's index.
    virtual int AddString(const CString& text) = 0;
    virtual int GetCount() const = 0;
    // LB_ERR when nothing is selected.
    virtual int GetCurSel() const = 0;
    // Selects the string at index, or nothing for -1; LB_ERR when index names no string.
    // A selection the program makes is not notified.
    virtual int SetCurSel(int index) = 0;
    virtual CString GetText(int index) const = 0;
};

class CListBox {
public:
    int AddString(LPCTSTR text);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    // The string at index into text; its length, or LB_ERR when index names no string.
    int GetText(int index, CString& text) const;

    // Binds the box to the control that holds its strings; unbound, it holds none.
    void AttachView(ListBoxView* view) { m_view = view; }
    ListBoxView* View() const { return m_view; }

private:
    ListBoxView* m_view = nullptr;
};
