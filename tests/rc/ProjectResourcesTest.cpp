// The resources the program links, as res/Pardovex.rc defines them.
#include "MessageBox.h"
#include "Resources.h"
#include "StandardIds.h"
#include "WindowStyles.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

// The identifiers the dialog code is written against; MessageBox.h and the script's
// headers must agree on the standard ones.
static_assert(IDD_ABOUTBOX == 100 && IDS_ABOUTBOX == 101 && IDD_RESCALE_DIALOG == 102 && IDR_MAINFRAME == 128);
static_assert(IDC_INPUT_BROWSE == 3 && IDC_OUTPUT_BROWSE == 4 && IDC_ABOUT == 5);
static_assert(IDC_INPUT_PATH == 104 && IDC_OUTPUT_PATH == 105);
static_assert(IDC_PROGRESS_GROUP == 1007 && IDC_PROGRESS == 1013 && IDM_ABOUTBOX == 0x0010);
// Controls that no code needs to address share -1, so tests find the static texts by their index
// in the template and never by id.
static_assert(IDOK == 1 && IDCANCEL == 2 && IDC_STATIC == -1);
// The system uses the low four bits of a WM_SYSCOMMAND parameter itself, so a handler masks with
// 0xFFF0 before comparing. 0x0010 survives that mask, while an id such as 0x0012 would come out as
// 0x0010 and never match.
static_assert((IDM_ABOUTBOX & 0xF) == 0, "system-menu commands keep their low four bits clear");

namespace {

constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

// One row of a dialog's expected table. A style bit named in none of the masks is not checked, so
// a row states only what matters about its control. With typeMask and typeValue both 0 the kind
// check passes for any style, as the edit, list and progress rows use it.
struct ExpectedControl {
    int id;
    const char* windowClass;
    const char* text;
    short x, y, cx, cy;
    DWORD styleSet;   // bits that must be set
    DWORD styleClear; // bits that must be clear
    // The kind is a number in the low bits and not a set of flags. BS_GROUPBOX is 7 and
    // BS_DEFPUSHBUTTON is 1, so testing the bit alone would take a group box for a default button;
    // the whole field has to be masked out and compared.
    DWORD typeMask;   // with typeValue: the button or static kind
    DWORD typeValue;
};

// Compares one control field by field with EXPECT checks only, so a wrong control reports all its
// differences and the caller's loop goes on to the next. The expected text must not be null, since
// the trace message joins it to a std::string.
void ExpectControl(const ControlTemplate& actual, const ExpectedControl& expected, std::size_t index)
{
    SCOPED_TRACE("control " + std::to_string(index) + " (\"" + expected.text + "\")");
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_STREQ(actual.windowClass, expected.windowClass);
    EXPECT_STREQ(actual.text, expected.text);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    EXPECT_EQ(actual.style & expected.styleSet, expected.styleSet) << std::hex << actual.style;
    EXPECT_EQ(actual.style & expected.styleClear, 0u) << std::hex << actual.style;
    EXPECT_EQ(actual.style & expected.typeMask, expected.typeValue) << std::hex << actual.style;
}

// Looks a template up for a test that needs a reference. A missing one is recorded as a failure
// and replaced by an empty template, whose control count of 0 makes the caller's ASSERT on the
// count stop before any control is indexed.
const DialogTemplate& Dialog(int id)
{
    const DialogTemplate* dialog = FindDialogTemplate(id);
    if (!dialog) {
        ADD_FAILURE() << "no dialog template " << id;
        // Static because the reference returned must outlive the call.
        static const DialogTemplate none{};
        return none;
    }
    return *dialog;
}

// Icon files are little-endian. Joining single bytes works at any alignment and on any host: 18 00
// in hexadecimal gives 24. The caller makes sure that two bytes can be read.
std::uint32_t Read16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}
// The low half comes first, so 28 00 00 00 in hexadecimal gives 40. The halves are unsigned 32-bit
// values, so shifting a high half of 0x8000 or more does not overflow a signed int.
std::uint32_t Read32(const unsigned char* p)
{
    return Read16(p) | (Read16(p + 2) << 16);
}

} // namespace

TEST(ProjectResources, MainDialogTemplate)
{
    const DialogTemplate& dialog = Dialog(IDD_RESCALE_DIALOG);
    EXPECT_STREQ(dialog.caption, "Converter MODIS Geotiff16 para Geotiff8");
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 337);
    EXPECT_EQ(dialog.cy, 119);
    const DWORD required = DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(dialog.style & required, required) << std::hex << dialog.style;
    // A popup reads 0x20000 and 0x10000 as the minimise and maximise boxes.
    EXPECT_EQ(dialog.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER | WS_CHILD), 0u);
    EXPECT_EQ(dialog.fontPointSize, 8);

    const DWORD button = kChildVisible | WS_TABSTOP;
    // Rows stand in the template's order, which is also the order the Tab key follows, so moving a
    // control in the script means moving its row. The output button's text is split after \xAD
    // because the d and a that follow are hexadecimal digits and would be read into the escape.
    const ExpectedControl expected[] = {
        {IDOK, kButtonClass, "Converter", 62, 98, 50, 14, button, 0, BS_TYPEMASK, BS_DEFPUSHBUTTON},
        {IDCANCEL, kButtonClass, "Terminar", 135, 98, 50, 14, button, 0, BS_TYPEMASK, BS_PUSHBUTTON},
        {IDC_INPUT_BROWSE, kButtonClass, "Arquivo de entrada", 42, 7, 90, 14, button, 0, BS_TYPEMASK, BS_DEFPUSHBUTTON},
        {IDC_OUTPUT_BROWSE, kButtonClass,
         "Arquivo de sa\xC3\xAD"
         "da",
         201, 7, 90, 14, button, 0, BS_TYPEMASK, BS_DEFPUSHBUTTON},
        {IDC_INPUT_PATH, kEditClass, "", 13, 28, 148, 14, kChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
         ES_READONLY, 0, 0},
        {IDC_OUTPUT_PATH, kEditClass, "", 171, 28, 149, 14, kChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
         ES_READONLY, 0, 0},
        {IDC_PROGRESS, kProgressClass, "Progress2", 43, 63, 236, 16, kChildVisible | WS_BORDER, WS_TABSTOP, 0, 0},
        {IDC_PROGRESS_GROUP, kButtonClass, "Convertendo ...", 27, 53, 266, 32, kChildVisible, WS_TABSTOP, BS_TYPEMASK,
         BS_GROUPBOX},
        {IDC_ABOUT, kButtonClass, "Sobre", 208, 98, 50, 14, button, 0, BS_TYPEMASK, BS_DEFPUSHBUTTON},
    };
    // Stops the test on a differing count, as the loop below would otherwise index past the
    // shorter of the two arrays.
    ASSERT_EQ(dialog.controlCount, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        ExpectControl(dialog.controls[i], expected[i], i);
}

// The field list: the first tab stop, so that the arrow keys reach it at once; it tells of
// double clicks and scrolls when the granule has more fields than it shows. The masks' list
// stands beside it, as tall, its caption on the same line, and the buttons stay in the
// bottom right corner, 7 units in from the edges as the lists are.
TEST(ProjectResources, FieldDialogTemplate)
{
    const DialogTemplate& dialog = Dialog(IDD_FIELD_DIALOG);
    EXPECT_STREQ(dialog.caption, "Campo do arquivo HDF-EOS");
    const DWORD button = kChildVisible | WS_TABSTOP;
    // Both captions must lack WS_TABSTOP, which leaves the field list as the first control that
    // takes the focus. The masks' list must not start with WS_DISABLED.
    const ExpectedControl expected[] = {
        {-1, kStaticClass, "Campo a converter:", 7, 7, 120, 8, kChildVisible | WS_GROUP, WS_TABSTOP, 0, 0},
        {IDC_FIELD_LIST, kListBoxClass, "", 7, 18, 246, 104,
         kChildVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 0},
        {-1, kStaticClass,
         "M\xC3\xA1scara de qualidade (\xC3\xAD"
         "ndices):",
         260, 7, 150, 8, kChildVisible | WS_GROUP, WS_TABSTOP, 0, 0},
        {IDC_MASK_LIST, kListBoxClass, "", 260, 18, 150, 104,
         kChildVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_DISABLED, 0, 0},
        {IDOK, kButtonClass, "OK", 297, 129, 50, 14, button, 0, BS_TYPEMASK, BS_DEFPUSHBUTTON},
        {IDCANCEL, kButtonClass, "Cancelar", 360, 129, 50, 14, button, 0, BS_TYPEMASK, BS_PUSHBUTTON},
    };
    // The size follows from the outermost controls: the masks' list ends at 260 + 150 = 410 and
    // the buttons at 129 + 14 = 143, and 7 units of margin give 417 and 150. Moving either control
    // means changing these too.
    EXPECT_EQ(dialog.cx, 417);
    EXPECT_EQ(dialog.cy, 150);
    ASSERT_EQ(dialog.controlCount, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        ExpectControl(dialog.controls[i], expected[i], i);
}

TEST(ProjectResources, AboutBoxTemplate)
{
    const DialogTemplate& dialog = Dialog(IDD_ABOUTBOX);
    EXPECT_STREQ(dialog.caption, "About Pardovex");
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 253);
    EXPECT_EQ(dialog.cy, 76);
    const DWORD required = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(dialog.style & required, required) << std::hex << dialog.style;
    EXPECT_EQ(dialog.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER), 0u);
    EXPECT_EQ(dialog.fontPointSize, 8);

    // The fixed indices 0 to 6 used below rest on this count.
    ASSERT_EQ(dialog.controlCount, 7u);
    const ControlTemplate* c = dialog.controls;

    // The icon, then the version line, the notice and OK, then the three maker lines.
    EXPECT_STREQ(c[0].windowClass, kStaticClass);
    EXPECT_EQ(c[0].style & SS_TYPEMASK, SS_ICON);
    EXPECT_EQ(c[0].iconId, IDR_MAINFRAME);
    EXPECT_EQ(c[0].id, IDC_STATIC);
    // Comparing arrays shows all four numbers in one failure. The outer parentheses keep the
    // commas inside the braces from being taken as separators of the macro's arguments.
    EXPECT_EQ((std::array<short, 4>{c[0].x, c[0].y, c[0].cx, c[0].cy}), (std::array<short, 4>{13, 13, 21, 20}));
    EXPECT_STREQ(c[1].text, "Pardovex Vers\xC3\xA3o 1.0");

    // Each line carries its own index because the OK button stands at 3, in the midst of the text
    // controls.
    struct TextLine {
        std::size_t index;
        short x, y, cx, cy;
        bool noPrefix;
    };
    const TextLine lines[] = {
        {1, 39, 10, 119, 8, true}, // version
        {2, 39, 61, 59, 8, false}, // notice with the year
        {4, 39, 23, 175, 8, true}, // what the program is
        {5, 39, 35, 175, 8, true}, // who makes it
        {6, 39, 49, 175, 8, true}, // contact
    };
    for (const TextLine& line : lines) {
        const ControlTemplate& text = c[line.index];
        SCOPED_TRACE(std::string("line \"") + text.text + "\"");
        EXPECT_STREQ(text.windowClass, kStaticClass);
        EXPECT_EQ(text.id, IDC_STATIC);
        EXPECT_EQ(text.style & SS_TYPEMASK, SS_LEFT);
        EXPECT_EQ(text.style & (kChildVisible | WS_GROUP), kChildVisible | WS_GROUP);
        EXPECT_EQ(text.style & WS_TABSTOP, 0u);
        // Checked in both directions: the notice must lack SS_NOPREFIX, and the other lines must
        // have it, so that an ampersand in them is shown and does not underline the next letter.
        EXPECT_EQ((text.style & SS_NOPREFIX) != 0, line.noPrefix);
        EXPECT_EQ((std::array<short, 4>{text.x, text.y, text.cx, text.cy}),
                  (std::array<short, 4>{line.x, line.y, line.cx, line.cy}));
        // Most of these texts are free to change in the script; they only must not be empty.
        EXPECT_GT(std::strlen(text.text), 0u);
    }
    EXPECT_NE(std::string(c[2].text).find("2026"), std::string::npos) << "the notice carries the year";

    const ControlTemplate& ok = c[3];
    EXPECT_EQ(ok.id, IDOK);
    EXPECT_STREQ(ok.windowClass, kButtonClass);
    EXPECT_STREQ(ok.text, "OK");
    EXPECT_EQ(ok.style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(ok.style & (WS_GROUP | WS_TABSTOP), WS_GROUP | WS_TABSTOP);
    EXPECT_EQ((std::array<short, 4>{ok.x, ok.y, ok.cx, ok.cy}), (std::array<short, 4>{196, 7, 50, 14}));
    for (std::size_t i = 0; i < dialog.controlCount; ++i)
        EXPECT_EQ((c[i].style & WS_TABSTOP) != 0, i == 3) << "OK is the only tab stop, not control " << i;
}

TEST(ProjectResources, SystemMenuString)
{
    const StringResource* about = FindStringResource(IDS_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    // The ampersand makes A the menu item's access key.
    EXPECT_STREQ(about->text, "&About Pardovex...");
    // The field dialog's masks and the input box's messages are the others.
    EXPECT_EQ(GetResourceModule().stringCount, 9u);
}

TEST(ProjectResources, ApplicationIconIs32By32With24BitColour)
{
    const IconResource* icon = FindIconResource(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    const unsigned char* ico = icon->icoData;
    // The file header takes 6 bytes, one directory entry 16 and the bitmap header 40, so a shorter
    // file cannot hold an image. The check comes before the reads at fixed offsets.
    ASSERT_GE(icon->icoSize, 6u + 16u + 40u);
    EXPECT_EQ(Read16(ico + 0), 0u);
    EXPECT_EQ(Read16(ico + 2), 1u) << "type 1 is an icon";
    ASSERT_EQ(Read16(ico + 4), 1u) << "one image";

    // The directory entry follows the 6-byte header. Width and height take one byte each; the
    // colour depth is at 6, the image's size at 8 and its offset from the start of the file at 12.
    const unsigned char* entry = ico + 6;
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    EXPECT_EQ(Read16(entry + 6), 24u);
    const std::uint32_t size = Read32(entry + 8);
    const std::uint32_t offset = Read32(entry + 12);
    // Added in 64 bits, since a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would come to 0x10 and
    // pass.
    ASSERT_LE(std::uint64_t{offset} + size, icon->icoSize);

    // A bottom-up bitmap of twice the height: the colour rows, then the transparency mask.
    const unsigned char* bitmap = ico + offset;
    EXPECT_EQ(Read32(bitmap + 0), 40u);
    EXPECT_EQ(Read32(bitmap + 4), 32u);
    EXPECT_EQ(Read32(bitmap + 8), 64u);
    EXPECT_EQ(Read16(bitmap + 12), 1u);
    EXPECT_EQ(Read16(bitmap + 14), 24u);
    EXPECT_EQ(Read32(bitmap + 16), 0u) << "uncompressed";
    // That is 40 + 3072 + 128 = 3240 bytes. Rows are padded to four bytes, but 96 bytes of colour
    // and 4 of mask need no padding, and 24-bit colour has no palette.
    EXPECT_EQ(size, 40u + 32u * 32u * 3u + 32u * 4u);
}

TEST(ProjectResources, LookupsFindOnlyWhatTheScriptDefines)
{
    EXPECT_EQ(FindDialogTemplate(IDD_RESCALE_DIALOG)->id, IDD_RESCALE_DIALOG);
    EXPECT_EQ(FindDialogTemplate(IDD_ABOUTBOX)->id, IDD_ABOUTBOX);
    EXPECT_EQ(FindDialogTemplate(IDD_FIELD_DIALOG)->id, IDD_FIELD_DIALOG);
    EXPECT_EQ(GetResourceModule().dialogCount, 3u);
    // 101 names a string and no dialog, so a lookup must not find it among the dialogs; the next
    // two lines ask the same of the other kinds.
    EXPECT_EQ(FindDialogTemplate(IDS_ABOUTBOX), nullptr) << "ids are per kind of resource";
    EXPECT_EQ(FindStringResource(IDD_ABOUTBOX), nullptr);
    EXPECT_EQ(FindIconResource(IDD_RESCALE_DIALOG), nullptr);
    EXPECT_EQ(FindDialogTemplate(0), nullptr);
    EXPECT_EQ(FindDialogTemplate(-1), nullptr);
}

// Every dialog keeps its controls 7 units in from its edges and apart from each other, but
// for a group box around what it frames: a control added where another is shows here first.
TEST(ProjectResources, ControlsStayInsideTheirDialogAndApart)
{
    // Walks the module's own list instead of naming dialogs, so a dialog added to the script is
    // checked without a change here.
    const ResourceModule& module = GetResourceModule();
    for (std::size_t d = 0; d < module.dialogCount; ++d) {
        const DialogTemplate& dialog = module.dialogs[d];
        SCOPED_TRACE("dialog " + std::to_string(dialog.id));
        // The class is compared as well, because the low style bits mean something else in other
        // window classes.
        auto isGroupBox = [](const ControlTemplate& c) {
            return std::strcmp(c.windowClass, kButtonClass) == 0 && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
        };
        auto contains = [](const ControlTemplate& outer, const ControlTemplate& inner) {
            return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
                   inner.y + inner.cy <= outer.y + outer.cy;
        };
        for (std::size_t i = 0; i < dialog.controlCount; ++i) {
            const ControlTemplate& a = dialog.controls[i];
            SCOPED_TRACE("control " + std::to_string(i));
            // A control may touch the margin: the About box's OK button ends at 196 + 50 = 246,
            // exactly 253 - 7.
            EXPECT_GE(a.x, 7);
            EXPECT_GE(a.y, 7);
            EXPECT_LE(a.x + a.cx, dialog.cx - 7);
            EXPECT_LE(a.y + a.cy, dialog.cy - 7);
            // Starting after i takes each pair once and never compares a control with itself.
            for (std::size_t j = i + 1; j < dialog.controlCount; ++j) {
                const ControlTemplate& b = dialog.controls[j];
                // Strict comparisons let controls share an edge without counting as overlapping.
                const bool overlap = a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
                // Either control may be the frame. In the main dialog the progress bar comes
                // first, spanning 43 to 279 across and 63 to 79 down, inside the group box's 27 to
                // 293 and 53 to 85, so the second half holds.
                const bool framed = (isGroupBox(a) && contains(a, b)) || (isGroupBox(b) && contains(b, a));
                EXPECT_TRUE(!overlap || framed) << "controls " << i << " and " << j << " overlap";
            }
        }
    }
}
