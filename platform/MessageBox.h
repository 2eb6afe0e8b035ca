// Message boxes: the one call the conversion job uses to tell the user what went wrong.
#pragma once

#include "CString.h"
#include "WinTypes.h"

// The one kind of box the program shows: an OK button and the exclamation icon.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows text in a modal OK box with the exclamation icon, captioned with the application
// title; returns IDOK.
int AfxMessageBox(const CString& text);
