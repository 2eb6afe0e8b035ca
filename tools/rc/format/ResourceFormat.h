// The program's resources as the resource compiler leaves them and the dialogs read them:
// dialog templates, strings and icons, by number as the resource script defines them.
#pragma once

#include <cstddef>
#include <cstdint>

// Window class names of the controls a dialog template can hold.
inline constexpr char kButtonClass[] = "BUTTON";
inline constexpr char kEditClass[] = "EDIT";
inline constexpr char kStaticClass[] = "STATIC";
inline constexpr char kProgressClass[] = "msctls_progress32";
inline constexpr char kListBoxClass[] = "LISTBOX";

struct ControlTemplate {
    int id;                  // -1 for controls the script gives no id (IDC_STATIC)
    const char* windowClass; // one of the class names above
    const char* text;        // the caption; for an icon control, the icon's name or number
    int iconId;              // for an icon control, the icon resource it shows; else 0
    short x, y, cx, cy;      // dialog units
    std::uint32_t style;     // WS_CHILD and WS_VISIBLE included, as the compiler adds them
};

struct DialogTemplate {
    int id;
    const char* caption;
    short x, y, cx, cy; // dialog units
    std::uint32_t style;
    int fontPointSize;
    const ControlTemplate* controls; // in template order, which is the tab order
    std::size_t controlCount;
};

struct StringResource {
    int id;
    const char* text; // UTF-8
};

struct IconResource {
    int id;
    const unsigned char* icoData; // the .ico file's bytes, as the script names it
    std::size_t icoSize;
};

struct ResourceModule {
    const DialogTemplate* dialogs;
    std::size_t dialogCount;
    const StringResource* strings;
    std::size_t stringCount;
    const IconResource* icons;
    std::size_t iconCount;
};
