// Menus: here only the dialog's system menu, which the platform layer shows itself since
// Linux window managers keep their own window menu.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuItem {
    UINT flags;
    UINT_PTR id;  // 0 for a separator
    CString text; // '&' marks the access key; a tab separates the shortcut's name
};

class CMenu {
public:
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, LPCTSTR newItem = nullptr);
    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    std::vector<MenuItem> m_items;
};
