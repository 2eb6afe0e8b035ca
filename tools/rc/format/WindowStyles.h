// Window, dialog and control style bits, with their Windows values, as resource scripts
// and the dialog code name them: the resource compiler writes them, the dialogs read them.
#pragma once

#include <cstdint>

// The WS_ bits lie in the upper half of the 32-bit style and the DS_, BS_, ES_, SS_ and LBS_ bits
// in the lower half, so the two halves combine with | without clashing. The lower bits depend on
// the kind of window: 0x0080 is DS_MODALFRAME, ES_AUTOHSCROLL or SS_NOPREFIX.
constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
// WS_BORDER and WS_DLGFRAME together, so a test for a caption has to compare both bits.
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_HSCROLL = 0x00100000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
constexpr std::uint32_t WS_GROUP = 0x00020000;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP; the kind of window decides
// the meaning.
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;

constexpr std::uint32_t DS_ABSALIGN = 0x0001;
constexpr std::uint32_t DS_SYSMODAL = 0x0002;
constexpr std::uint32_t DS_3DLOOK = 0x0004;
constexpr std::uint32_t DS_FIXEDSYS = 0x0008;
constexpr std::uint32_t DS_SETFONT = 0x0040;
constexpr std::uint32_t DS_MODALFRAME = 0x0080;
constexpr std::uint32_t DS_CENTER = 0x0800;
constexpr std::uint32_t DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

constexpr std::uint32_t BS_PUSHBUTTON = 0x0000;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr std::uint32_t BS_GROUPBOX = 0x0007;
// The button kind is a number in the low four bits, not flags: BS_GROUPBOX, 7, contains the bit of
// BS_DEFPUSHBUTTON, so mask before comparing.
constexpr std::uint32_t BS_TYPEMASK = 0x000F;

constexpr std::uint32_t ES_LEFT = 0x0000;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr std::uint32_t ES_READONLY = 0x0800;

constexpr std::uint32_t SS_LEFT = 0x0000;
constexpr std::uint32_t SS_CENTER = 0x0001;
constexpr std::uint32_t SS_RIGHT = 0x0002;
constexpr std::uint32_t SS_ICON = 0x0003;
// SS_ICON, 3, equals SS_CENTER | SS_RIGHT, so this kind too is compared after masking.
constexpr std::uint32_t SS_TYPEMASK = 0x001F;
constexpr std::uint32_t SS_NOPREFIX = 0x0080;

constexpr std::uint32_t LBS_NOTIFY = 0x0001;
constexpr std::uint32_t LBS_HASSTRINGS = 0x0040;
constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;
