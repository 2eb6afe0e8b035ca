/*
 * Maps the names of style, language and version constants to their numbers for code that reads
 * scripts. The SYMBOL macro makes each table entry from one identifier, used once as text and once
 * as a value, so the two cannot drift apart. LookUpBuiltInSymbol is the way in and searches this
 * constant table.
 */
#include "Symbols.h"

#include "Resources.h"
#include "WindowStyles.h"

#include <algorithm>
#include <iterator>

namespace {

// The name points at a string literal, which lives as long as the program. The 64-bit value holds
// any 32-bit constant, signed or unsigned, without changing it.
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

// Compares whole names with case, so "ws_child" is not found. On failure value is left untouched,
// and the caller must decide what an unknown name means.
bool LookUpBuiltInSymbol(const std::string& name, std::int64_t& value)
{
    const auto found = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                    [&](const Symbol& symbol) { return name == symbol.name; });
    if (found == std::end(kSymbols))
        return false;
    value = found->value;
    return true;
}
