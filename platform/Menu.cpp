/*
 * Appends menu entries in call order; a separator drops its id and text.
 */
#include "Menu.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, LPCTSTR newItem)
{
    if (flags & MF_SEPARATOR)
        m_items.push_back({flags, 0, CString()});
    else
        m_items.push_back({flags, idNewItem, CString(newItem)});
    return TRUE;
}
