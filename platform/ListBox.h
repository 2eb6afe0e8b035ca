// A single-selection list box as the dialogs use it: strings added in order, one of them
// selected. What it holds lives in the back end's control, which the box only addresses.
#pragma once

#include "CString.h"
#include "ListBoxView.h"
#include "WinTypes.h"

constexpr int LB_ERR = -1;

class CListBox {
public:
    int AddString(LPCTSTR text);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    // The string at index into text; its length, or LB_ERR when index names no string.
    int GetText(int index, CString& text) const;
    // Whether the user can reach the box; it returns whether it was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;

    // Binds the box to the control that holds its strings; unbound, it holds none.
    void AttachView(ListBoxView* view) { m_view = view; }
    ListBoxView* View() const { return m_view; }

private:
    ListBoxView* m_view = nullptr;
};
