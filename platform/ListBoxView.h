#pragma once

#include "CString.h"
#include "WinTypes.h"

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
    // A disabled box shows greyed and takes neither the focus nor clicks; the program may
    // still select in it.
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() const = 0;
};
