/*
 * Runs modal dialogs from resource templates and applies their keyboard rules. DoModal finds the
 * template, chooses an owner, has the back end create the peer, sends WM_INITDIALOG and then stays
 * in the peer's RunModal until the dialog ends. Enter, Esc and close requests are turned into
 * messages, so that they take the same route as a button press and reach OnOK or OnCancel through
 * the message map. m_template and the peer are there only while the dialog runs, which is why the
 * helpers test them first.
 */
#include "Dialog.h"

#include "Application.h"
#include "ListBoxView.h"
#include "MessageBox.h"
#include "PlatformBackend.h"
#include "Resources.h"
#include "WindowBackend.h"
#include "WindowStyles.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A stack with the innermost dialog last; one opened from another's handler is pushed above it.
std::vector<CDialog*> g_runningDialogs;

} // namespace

CDialog* AfxGetActiveDialog()
{
    return g_runningDialogs.empty() ? nullptr : g_runningDialogs.back();
}

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog(UINT idTemplate, CWnd* parentWnd)
    : m_nIDHelp(idTemplate), m_nIDTemplate(idTemplate), m_pParentWnd(parentWnd)
{}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(static_cast<int>(m_nIDTemplate));
    // A peer already present means this object is running, and a second DoModal is refused rather
    // than replacing it.
    if (!dialogTemplate || m_peer)
        return -1;

    // Without a parent the dialog belongs to the application's main window, when that
    // is showing; the main dialog itself belongs to no one.
    CWnd* owner = m_pParentWnd;
    if (!owner || !owner->GetPeer())
        owner = AfxGetMainWnd();
    if (owner == this || (owner && !owner->GetPeer()))
        owner = nullptr;
    // This dialog is pushed further down, so the active dialog found here is the one it was opened
    // over, not itself.
    if (!owner && AfxGetActiveDialog())
        owner = AfxGetActiveDialog();

    std::unique_ptr<DialogPeer> peer = GetPlatformBackend().CreateDialogPeer(*this, *dialogTemplate);
    if (!peer)
        return -1;
    m_template = dialogTemplate;
    m_style = dialogTemplate->style;
    // m_peer only borrows the peer: the local unique_ptr owns it and destroys it when DoModal
    // returns.
    m_peer = peer.get();
    // Reset on each run, as the object can be shown again, and before WM_INITDIALOG, whose handler
    // may already call EndDialog. The -1 remains if the modal loop returns without EndDialog.
    m_modalResult = -1;
    m_ended = false;
    g_runningDialogs.push_back(this);

    // A nonzero answer asks for the default focus, the first enabled tab stop in template order; a
    // handler that sets the focus itself returns FALSE.
    if (SendMessage(WM_INITDIALOG)) {
        for (std::size_t i = 0; i < dialogTemplate->controlCount; ++i) {
            const ControlTemplate& control = dialogTemplate->controls[i];
            if ((control.style & WS_TABSTOP) && !(control.style & WS_DISABLED)) {
                m_peer->SetFocusId(control.id);
                break;
            }
        }
    }
    // When EndDialog was called during initialisation the modal loop is skipped, since the request
    // to end it has already been made.
    if (!m_ended) {
        m_peer->CenterOver(owner ? owner->GetPeer() : nullptr);
        m_peer->RunModal();
    }

    g_runningDialogs.erase(std::remove(g_runningDialogs.begin(), g_runningDialogs.end(), this), g_runningDialogs.end());
    DetachPeer();
    m_template = nullptr;
    return m_modalResult;
}

void CDialog::EndDialog(int result)
{
    // Stored before EndModal, because DoModal returns this value once the loop stops.
    m_modalResult = result;
    m_ended = true;
    if (m_peer)
        m_peer->EndModal();
}

BOOL CDialog::OnInitDialog()
{
    // FALSE copies members to controls; the TRUE returned below lets DoModal place the focus.
    UpdateData(FALSE);
    return TRUE;
}

// Called when OK is pressed, or Enter where no push button has the focus.
void CDialog::OnOK()
{
    // When the exchange fails the dialog stays open and no result is set.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

// Called on Cancel, Esc, the close box and Close in the system menu.
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT id, int code)
{
    if (CWnd::OnCmdMsg(id, code))
        return TRUE;
    // Commands nobody in the dialog handles go to the application (Help among them).
    if (code != CN_COMMAND)
        return FALSE;
    CCmdTarget* app = AfxGetAppCommandTarget();
    return app && app->OnCmdMsg(id, code);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing becomes a Cancel command, so an OnCancel override decides whether the dialog may
    // close.
    if (message == WM_CLOSE)
        return SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return CWnd::DefWindowProc(message, wParam, lParam);
}

bool CDialog::IsPushButton(int id) const
{
    if (!m_template)
        return false;
    for (std::size_t i = 0; i < m_template->controlCount; ++i) {
        const ControlTemplate& control = m_template->controls[i];
        if (control.id == id && std::strcmp(control.windowClass, kButtonClass) == 0) {
            // Check boxes and other kinds share the button class, so the type bits are masked out
            // and compared; Enter must not press those.
            DWORD type = control.style & BS_TYPEMASK;
            return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
        }
    }
    return false;
}

int CDialog::GetDefaultButtonId() const
{
    // A focused push button takes Enter; with the focus on anything else, such as a text field,
    // Enter means OK.
    int focus = m_peer ? m_peer->GetFocusId() : 0;
    return IsPushButton(focus) ? focus : IDOK;
}

void CDialog::MoveFocus(int direction)
{
    if (!m_template || !m_peer)
        return;
    std::vector<int> stops;
    for (std::size_t i = 0; i < m_template->controlCount; ++i) {
        const ControlTemplate& control = m_template->controls[i];
        // List boxes are asked for their present state, while other controls are judged by their
        // template style alone.
        const ListBoxView* list = m_peer->GetListBoxView(control.id);
        if ((control.style & WS_TABSTOP) && !(control.style & WS_DISABLED) && !(list && !list->IsEnabled()))
            stops.push_back(control.id);
    }
    if (stops.empty())
        return;
    auto current = std::find(stops.begin(), stops.end(), m_peer->GetFocusId());
    int count = static_cast<int>(stops.size());
    // With the focus on no stop, Tab starts from -1 and lands on the first, and Shift+Tab starts
    // from 0 and wraps to the last.
    int index = current == stops.end() ? (direction > 0 ? -1 : 0) : static_cast<int>(current - stops.begin());
    // Adding count keeps the remainder from going negative: with three stops, Shift+Tab from the
    // first gives (0 - 1 + 3) % 3 = 2, and Tab from the last gives (2 + 1 + 3) % 3 = 0.
    m_peer->SetFocusId(stops[(index + direction + count) % count]);
}

void CDialog::HandleDialogKey(DialogKey key)
{
    switch (key) {
    case DialogKey::Tab:
        MoveFocus(+1);
        break;
    case DialogKey::ShiftTab:
        MoveFocus(-1);
        break;
    case DialogKey::Enter:
        SendMessage(WM_COMMAND, MAKEWPARAM(GetDefaultButtonId(), BN_CLICKED), 0);
        break;
    case DialogKey::Escape:
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        break;
    case DialogKey::Help:
        // The program has no help: F1 does nothing.
        break;
    case DialogKey::SystemMenu:
        ShowSystemMenu(false);
        break;
    case DialogKey::AltF4:
        SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

void CDialog::ShowSystemMenu(bool atPointer)
{
    CMenu* menu = GetSystemMenu(FALSE);
    if (!menu || !m_peer)
        return;
    // Zero stands for no command, and then nothing is sent.
    if (UINT command = m_peer->TrackMenu(*menu, atPointer))
        SendMessage(WM_SYSCOMMAND, command, 0);
}
