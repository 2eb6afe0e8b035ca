#include "Menu.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, LPCTSTR newItem)
{
    if (flags & MF_SEPARATOR)
        m_items.push_back({flags, 0, CString()});
    else
        m_items.push_back({flags, idNewItem, CString(newItem)});
    return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_items.size()))
        return static_cast<UINT>(-1);
    return static_cast<UINT>(m_items[position].id);
}

int CMenu::GetMenuString(UINT idItem, CString& text, UINT flags) const
{
    text.Empty();
    if (flags & MF_BYPOSITION) {
        if (idItem >= m_items.size())
            return 0;
        text = m_items[idItem].text;
        return text.GetLength();
    }
    for (const MenuItem& item : m_items) {
        if (!(item.flags & MF_SEPARATOR) && item.id == idItem) {
            text = item.text;
            return text.GetLength();
        }
    }
    return 0;
}
