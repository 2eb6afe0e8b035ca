/*
 * Forwards each call to the attached view; without one, the box answers as an empty list whose
 * additions and selections fail with LB_ERR.
 */
#include "ListBox.h"

int CListBox::AddString(LPCTSTR text)
{
    return m_view ? m_view->AddString(CString(text)) : LB_ERR;
}

int CListBox::GetCount() const
{
    return m_view ? m_view->GetCount() : 0;
}

int CListBox::GetCurSel() const
{
    return m_view ? m_view->GetCurSel() : LB_ERR;
}

int CListBox::SetCurSel(int index)
{
    return m_view ? m_view->SetCurSel(index) : LB_ERR;
}

BOOL CListBox::EnableWindow(BOOL enable)
{
    if (!m_view)
        return FALSE;
    // Read before Enable changes it, since the caller gets the previous state.
    const BOOL wasDisabled = m_view->IsEnabled() ? FALSE : TRUE;
    m_view->Enable(enable != FALSE);
    return wasDisabled;
}

BOOL CListBox::IsWindowEnabled() const
{
    return m_view && m_view->IsEnabled() ? TRUE : FALSE;
}

int CListBox::GetText(int index, CString& text) const
{
    // Checked here so that the view is asked only for an index it holds.
    if (!m_view || index < 0 || index >= m_view->GetCount())
        return LB_ERR;
    text = m_view->GetText(index);
    return text.GetLength();
}
