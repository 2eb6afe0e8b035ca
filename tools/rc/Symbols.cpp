/*
 * Turns a name from a script into its number by a linear search of one table. The rows draw on the
 * style constants of WindowStyles.h and on the constants declared here, and a macro builds each
 * row from the identifier alone, so spelling and value cannot drift apart. A constant without a
 * row stays unknown to scripts, as BS_TYPEMASK and SS_TYPEMASK do, so a new name needs both a
 * constant and a row.
 */
#include "Symbols.h"

#include "WindowStyles.h"

#include <algorithm>
#include <iterator>

namespace {

// Names that only scripts use: extended styles, the languages resources are tagged with and
// the version record's fields, with their Windows values. The compiler checks them and the
// program never sees them.
constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000;
constexpr int LANG_NEUTRAL = 0x00;
constexpr int LANG_ENGLISH = 0x09;
constexpr int LANG_PORTUGUESE = 0x16;
constexpr int SUBLANG_NEUTRAL = 0x00;
constexpr int SUBLANG_DEFAULT = 0x01;
constexpr int SUBLANG_ENGLISH_US = 0x01;
constexpr int SUBLANG_PORTUGUESE_BRAZILIAN = 0x01;
constexpr std::uint32_t VS_FF_DEBUG = 0x01;
constexpr std::uint32_t VS_FF_PRERELEASE = 0x02;
constexpr std::uint32_t VS_FF_PATCHED = 0x04;
constexpr std::uint32_t VS_FF_PRIVATEBUILD = 0x08;
constexpr std::uint32_t VS_FF_INFOINFERRED = 0x10;
constexpr std::uint32_t VS_FF_SPECIALBUILD = 0x20;
// The six VS_FF_ flags above together: 0x01 + 0x02 + 0x04 + 0x08 + 0x10 + 0x20 = 0x3F. A further
// flag would have to widen it.
constexpr std::uint32_t VS_FFI_FILEFLAGSMASK = 0x3F;
constexpr std::uint32_t VOS_UNKNOWN = 0x00000000;
constexpr std::uint32_t VOS__WINDOWS32 = 0x00000004;
constexpr std::uint32_t VOS_NT = 0x00040000;
// VOS_NT and VOS__WINDOWS32 combined: 0x00040000 | 0x00000004.
constexpr std::uint32_t VOS_NT_WINDOWS32 = 0x00040004;
constexpr std::uint32_t VFT_UNKNOWN = 0x0;
constexpr std::uint32_t VFT_APP = 0x1;
constexpr std::uint32_t VFT_DLL = 0x2;
constexpr std::uint32_t VFT2_UNKNOWN = 0x0;

// The value is signed and wider than the 32-bit constants, so WS_POPUP, 0x80000000, is held as
// 2147483648 rather than turning negative.
struct Symbol {
    const char* name;
    std::int64_t value;
};

// clang-format off
#define SYMBOL(name) Symbol{#name, name}
// clang-format on
const Symbol kSymbols[] = {
    SYMBOL(WS_OVERLAPPED),
    SYMBOL(WS_POPUP),
    SYMBOL(WS_CHILD),
    SYMBOL(WS_MINIMIZE),
    SYMBOL(WS_VISIBLE),
    SYMBOL(WS_DISABLED),
    SYMBOL(WS_CAPTION),
    SYMBOL(WS_BORDER),
    SYMBOL(WS_DLGFRAME),
    SYMBOL(WS_VSCROLL),
    SYMBOL(WS_HSCROLL),
    SYMBOL(WS_SYSMENU),
    SYMBOL(WS_THICKFRAME),
    SYMBOL(WS_GROUP),
    SYMBOL(WS_TABSTOP),
    SYMBOL(WS_MINIMIZEBOX),
    SYMBOL(WS_MAXIMIZEBOX),
    SYMBOL(WS_EX_DLGMODALFRAME),
    SYMBOL(WS_EX_TOPMOST),
    SYMBOL(WS_EX_TOOLWINDOW),
    SYMBOL(WS_EX_CLIENTEDGE),
    SYMBOL(WS_EX_APPWINDOW),
    SYMBOL(DS_ABSALIGN),
    SYMBOL(DS_SYSMODAL),
    SYMBOL(DS_3DLOOK),
    SYMBOL(DS_FIXEDSYS),
    SYMBOL(DS_SETFONT),
    SYMBOL(DS_MODALFRAME),
    SYMBOL(DS_CENTER),
    SYMBOL(DS_SHELLFONT),
    SYMBOL(BS_PUSHBUTTON),
    SYMBOL(BS_DEFPUSHBUTTON),
    SYMBOL(BS_GROUPBOX),
    SYMBOL(ES_LEFT),
    SYMBOL(ES_AUTOHSCROLL),
    SYMBOL(ES_READONLY),
    SYMBOL(SS_LEFT),
    SYMBOL(SS_CENTER),
    SYMBOL(SS_RIGHT),
    SYMBOL(SS_ICON),
    SYMBOL(SS_NOPREFIX),
    SYMBOL(LBS_NOTIFY),
    SYMBOL(LBS_HASSTRINGS),
    SYMBOL(LBS_NOINTEGRALHEIGHT),
    SYMBOL(LANG_NEUTRAL),
    SYMBOL(LANG_ENGLISH),
    SYMBOL(LANG_PORTUGUESE),
    SYMBOL(SUBLANG_NEUTRAL),
    SYMBOL(SUBLANG_DEFAULT),
    SYMBOL(SUBLANG_ENGLISH_US),
    SYMBOL(SUBLANG_PORTUGUESE_BRAZILIAN),
    SYMBOL(VS_FF_DEBUG),
    SYMBOL(VS_FF_PRERELEASE),
    SYMBOL(VS_FF_PATCHED),
    SYMBOL(VS_FF_PRIVATEBUILD),
    SYMBOL(VS_FF_INFOINFERRED),
    SYMBOL(VS_FF_SPECIALBUILD),
    SYMBOL(VS_FFI_FILEFLAGSMASK),
    SYMBOL(VOS_UNKNOWN),
    SYMBOL(VOS__WINDOWS32),
    SYMBOL(VOS_NT),
    SYMBOL(VOS_NT_WINDOWS32),
    SYMBOL(VFT_UNKNOWN),
    SYMBOL(VFT_APP),
    SYMBOL(VFT_DLL),
    SYMBOL(VFT2_UNKNOWN),
};
#undef SYMBOL

} // namespace

bool LookUpBuiltInSymbol(const std::string& name, std::int64_t& value)
{
    // Whole names are compared, case included, so ws_child finds nothing. Names may share a value,
    // as WS_GROUP and WS_MINIMIZEBOX do, but a repeated name would yield its first row.
    const auto found = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                    [&](const Symbol& symbol) { return name == symbol.name; });
    if (found == std::end(kSymbols))
        return false;
    // Reached only on a match: after a false return the caller's value is as it was, so the result
    // has to be tested first.
    value = found->value;
    return true;
}
