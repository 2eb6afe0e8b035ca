// Modal dialogs built from the templates of the resource module.
#pragma once

#include "Wnd.h"

struct DialogTemplate;
enum class DialogKey;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT idTemplate, CWnd* parentWnd = nullptr);

    // Shows the dialog and returns the value given to EndDialog; -1 when it cannot be shown.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();

    // The keyboard rules every dialog follows; what the back end calls for those keys.
    void HandleDialogKey(DialogKey key);
    // Pops up the system menu and carries out the chosen command.
    void ShowSystemMenu(bool atPointer);
    // The push button that Enter presses now.
    int GetDefaultButtonId() const;

    UINT m_nIDHelp;

protected:
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnCmdMsg(UINT id, int code) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    void MoveFocus(int direction);
    bool IsPushButton(int id) const;

    const DialogTemplate* m_template = nullptr;
    int m_modalResult = -1;
    bool m_ended = false;
};

// The dialog that runs modally on top of all others, nullptr when none runs.
CDialog* AfxGetActiveDialog();
