/*
 * Dispatches a window's messages and passes their visible effects to its peer. SendMessage enters
 * WindowProc, which sends WM_COMMAND through OnCommand and other messages to the handler found in
 * the message maps; what finds no handler goes to DefWindowProc. A handler can call Default to run
 * that default handling on the message in progress, kept in m_current. Without a peer, queries
 * return empty values and changes to controls are dropped.
 */
#include "Wnd.h"

#include "DC.h"
#include "DataExchange.h"
#include "ListBox.h"
#include "ProgressCtrl.h"
#include "WindowBackend.h"
#include "WindowStyles.h"

int GetSystemMetrics(int index)
{
    // The standard icon is 32 × 32 pixels, the size of the program's own.
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}

CWnd::~CWnd()
{
    DetachPeer();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handling one message may send another, as SC_CLOSE sends WM_CLOSE, so the outer message is
    // restored afterwards. Otherwise a later Default in the outer handler would act on the inner
    // message.
    CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            result = DefWindowProc(message, wParam, lParam);
    } else if (const MessageMapEntry* entry = FindMessageEntry(message)) {
        entry->handler(this, wParam, lParam, result);
    } else {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_current = saved;
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    UINT id = LOWORD(wParam);
    // The id is in the low 16 bits and the code in the high ones: 0x030003E9 is EN_CHANGE from
    // control 1001.
    int code = HIWORD(wParam);
    // Notifications raised while UpdateData writes the controls are the dialog's own doing.
    if (code != CN_COMMAND && m_lockoutNotifications)
        return TRUE;
    return OnCmdMsg(id, code);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits do not take part in the choice, so 0xF012 is handled as SC_MOVE
        // (0xF010).
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            return SendMessage(WM_CLOSE);
        case SC_MOVE:
            if (m_peer)
                m_peer->BeginKeyboardMove();
            return 0;
        default:
            return 0;
        }
    case WM_SETICON: {
        HICON icon = reinterpret_cast<HICON>(lParam);
        HICON& slot = wParam == ICON_BIG ? m_bigIcon : m_smallIcon;
        HICON previous = slot;
        slot = icon;
        if (m_peer)
            m_peer->SetIcon(icon, wParam == ICON_BIG);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_ICONERASEBKGND:
        if (PaintSurface* surface = CDC::SurfaceOf(reinterpret_cast<HDC>(wParam)))
            surface->EraseBackground();
        // The message counts as handled even when the context has no surface to erase.
        return 1;
    default:
        return 0;
    }
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert)
{
    if (!(m_style & WS_SYSMENU))
        return nullptr;
    // The menu is built once and kept, so entries a caller appends survive later calls. bRevert
    // replaces the object, and pointers returned earlier then dangle.
    if (bRevert || !m_systemMenu) {
        // A dialog that can be neither sized, minimised nor maximised keeps Move and Close.
        m_systemMenu = std::make_unique<CMenu>();
        m_systemMenu->AppendMenu(MF_STRING, SC_MOVE, "&Mover");
        m_systemMenu->AppendMenu(MF_SEPARATOR);
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Fechar\tAlt+F4");
    }
    return bRevert ? nullptr : m_systemMenu.get();
}

BOOL CWnd::IsIconic() const
{
    return m_peer && m_peer->IsIconic();
}

void CWnd::GetClientRect(LPRECT rect) const
{
    int width = 0;
    int height = 0;
    if (m_peer)
        m_peer->GetClientSize(width, height);
    *rect = {0, 0, width, height};
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    // Restoring the earlier value instead of false keeps the lock in place when UpdateData is
    // called again from within DoDataExchange.
    bool wasLockedOut = m_lockoutNotifications;
    m_lockoutNotifications = true;
    DoDataExchange(&dx);
    m_lockoutNotifications = wasLockedOut;
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (m_peer)
        m_peer->SetControlText(id, CString(text));
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text = m_peer ? m_peer->GetControlText(id) : CString();
    return text.GetLength();
}

void CWnd::AttachProgressControl(int id, CProgressCtrl& control)
{
    // A control that already has a view is left alone, so repeated calls neither rebind it nor
    // list it twice.
    if (!m_peer || control.View())
        return;
    if (ProgressView* view = m_peer->GetProgressView(id)) {
        control.AttachView(view);
        // Only the address is stored: the control must still exist when DetachPeer runs.
        m_attachedProgress.push_back(&control);
    }
}

void CWnd::AttachListBox(int id, CListBox& control)
{
    if (!m_peer || control.View())
        return;
    if (ListBoxView* view = m_peer->GetListBoxView(id)) {
        control.AttachView(view);
        m_attachedLists.push_back(&control);
    }
}

// Takes the views away from the bound controls so that they keep no pointers into a peer that is
// gone. Clearing the lists makes a second call harmless, which matters because the destructor
// calls this again. The peer itself is not deleted here.
void CWnd::DetachPeer()
{
    for (CProgressCtrl* control : m_attachedProgress)
        control->AttachView(nullptr);
    m_attachedProgress.clear();
    for (CListBox* control : m_attachedLists)
        control->AttachView(nullptr);
    m_attachedLists.clear();
    m_systemMenu.reset();
    m_peer = nullptr;
}
