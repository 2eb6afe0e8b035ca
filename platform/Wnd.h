// Windows as the dialogs see them: message dispatch through the maps, default handling,
// the system menu, icons and painting. The pixels are the back end's business.
#pragma once

#include "CString.h"
#include "Icon.h"
#include "Menu.h"
#include "MessageMap.h"
#include "Rect.h"
#include "WinTypes.h"

#include <memory>
#include <vector>

class CDataExchange;
class CListBox;
class CProgressCtrl;
class DialogPeer;

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
int GetSystemMetrics(int index);

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Dispatches message through the message maps, then the default handling.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The window's own system menu (nullptr without WS_SYSMENU); bRevert restores the
    // standard entries and returns nullptr.
    CMenu* GetSystemMenu(BOOL bRevert);
    BOOL IsIconic() const;
    void GetClientRect(LPRECT rect) const;
    HICON SetIcon(HICON icon, BOOL bigIcon);

    // Moves data between the controls and the members DoDataExchange names; while it
    // runs, the controls' change notifications are not dispatched.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;

    // What shows this window; nullptr while the window does not exist.
    DialogPeer* GetPeer() const { return m_peer; }

    // Binds a progress bar to this window's control for the window's lifetime.
    void AttachProgressControl(int id, CProgressCtrl& control);
    // Binds a list box to this window's control for the window's lifetime.
    void AttachListBox(int id, CListBox& control);

protected:
    friend class CDataExchange;

    virtual void DoDataExchange(CDataExchange* dx);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being dispatched.
    LRESULT Default();

    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

    // Called when the window's peer is gone: releases what was bound to it.
    void DetachPeer();

    DialogPeer* m_peer = nullptr;
    DWORD m_style = 0;

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    std::unique_ptr<CMenu> m_systemMenu;
    std::vector<CProgressCtrl*> m_attachedProgress;
    std::vector<CListBox*> m_attachedLists;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    bool m_lockoutNotifications = false;
    CurrentMessage m_current{0, 0, 0};
};
