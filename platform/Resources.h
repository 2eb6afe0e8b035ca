// The program's resources as the resource compiler leaves them: dialog templates, strings,
// icons and the version record, looked up by number as the resource script defines them.
#pragma once

#include "WinTypes.h"

#include <cstddef>

// Window class names of the controls a dialog template can hold.
inline constexpr char kButtonClass[] = "BUTTON";
inline constexpr char kEditClass[] = "EDIT";
inline constexpr char kStaticClass[] = "STATIC";
inline constexpr char kProgressClass[] = "msctls_progress32";

struct ControlTemplate {
    int id;                  // -1 for controls the script gives no id (IDC_STATIC)
    const char* windowClass; // one of the class names above
    const char* text;        // the caption; for an icon control, the icon's name or number
    int iconId;              // for an icon control, the icon resource it shows; else 0
    short x, y, cx, cy;      // dialog units
    DWORD style;             // WS_CHILD and WS_VISIBLE included, as the compiler adds them
    DWORD exStyle;
};

struct DialogTemplate {
    int id;
    WORD language;
    bool extended; // DIALOGEX rather than DIALOG
    const char* caption;
    short x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
    const char* fontName;
    int fontPointSize;
    const ControlTemplate* controls; // in template order, which is the tab order
    std::size_t controlCount;
};

struct StringResource {
    int id;
    WORD language;
    const char* text; // UTF-8
};

struct IconResource {
    int id;
    WORD language;
    const unsigned char* icoData; // the .ico file's bytes, as the script names it
    std::size_t icoSize;
};

struct VersionStringEntry {
    const char* name;
    const char* value;
};

struct VersionInfoResource {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlagsMask;
    DWORD fileFlags;
    DWORD fileOS;
    DWORD fileType;
    DWORD fileSubtype;
    WORD language;         // of the string table, e.g. 0x0409
    WORD codePage;         // e.g. 1200
    const VersionStringEntry* strings;
    std::size_t stringCount;
    WORD resourceLanguage; // the LANGUAGE the record itself is tagged with
};

// Fixed fields of the version record, with their Windows values.
constexpr DWORD VS_FF_DEBUG = 0x01;
constexpr DWORD VS_FF_PRERELEASE = 0x02;
constexpr DWORD VS_FF_PATCHED = 0x04;
constexpr DWORD VS_FF_PRIVATEBUILD = 0x08;
constexpr DWORD VS_FF_INFOINFERRED = 0x10;
constexpr DWORD VS_FF_SPECIALBUILD = 0x20;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x3F;
constexpr DWORD VOS_UNKNOWN = 0x00000000;
constexpr DWORD VOS__WINDOWS32 = 0x00000004;
constexpr DWORD VOS_NT = 0x00040000;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
constexpr DWORD VFT_UNKNOWN = 0x0;
constexpr DWORD VFT_APP = 0x1;
constexpr DWORD VFT_DLL = 0x2;
constexpr DWORD VFT2_UNKNOWN = 0x0;

struct ResourceModule {
    const DialogTemplate* dialogs;
    std::size_t dialogCount;
    const StringResource* strings;
    std::size_t stringCount;
    const IconResource* icons;
    std::size_t iconCount;
    const VersionInfoResource* versionInfo; // nullptr when the script has none
};

// The module the build linked into the executable; the resource compiler's output defines it.
const ResourceModule& GetResourceModule();

const DialogTemplate* FindDialogTemplate(int id);
const StringResource* FindStringResource(int id);
const IconResource* FindIconResource(int id);
