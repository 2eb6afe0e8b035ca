// Message boxes: the one call the conversion job uses to tell the user what went wrong.
#pragma once

#include "CString.h"
#include "WinTypes.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows text in a modal box captioned with the application title. With no icon in type,
// an exclamation mark goes with OK boxes and a question mark with yes/no boxes.
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);
