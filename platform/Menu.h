// Menus: here only the dialog's system menu, which the platform layer shows itself since
// Linux window managers keep their own window menu.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuItem {
    UINT flags;
    UINT_PTR id;  // 0 for a separator
    CString text; // '&' marks the access key; a tab separates the shortcut's name
};

class CMenu {
public:
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, LPCTSTR newItem = nullptr);
    UINT GetMenuItemCount() const { return static_cast<UINT>(m_items.size()); }
    // The command id at position, 0 for a separator, -1 (as UINT) past the end.
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT idItem, CString& text, UINT flags) const;
    const std::vector<MenuItem>& Items() const { return m_items; }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<MenuItem> m_items;
};
