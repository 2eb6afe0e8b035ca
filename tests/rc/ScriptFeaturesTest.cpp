// What the compiler makes of syntax the program's own script does not use: scripts/Features.rc,
// compiled by the build and linked into this test.
#include "Features.h"
#include "Resources.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

} // namespace

// Styles are compared whole here, not through masks, so a default bit that the compiler adds or
// drops by mistake fails the test.
TEST(ScriptFeatures, PlainDialogGetsTheDefaultStyles)
{
    const DialogTemplate* dialog = FindDialogTemplate(IDD_PLAIN);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "Plano") << "the #if chose the first branch";
    EXPECT_EQ(dialog->x, 5);
    EXPECT_EQ(dialog->y, 6);
    // No STYLE: popup, border and system menu; CAPTION adds the caption; no FONT, no size.
    EXPECT_EQ(dialog->style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION);
    // A size of 0 stands for a dialog that names no font.
    EXPECT_EQ(dialog->fontPointSize, 0);

    ASSERT_EQ(dialog->controlCount, 4u);
    const ControlTemplate* c = dialog->controls;
    EXPECT_EQ(c[0].style, kChildVisible | SS_CENTER | WS_GROUP);
    EXPECT_EQ(c[0].x, 10) << "macro in a coordinate";
    EXPECT_EQ(c[1].style, kChildVisible | SS_RIGHT) << "NOT takes WS_GROUP out of the default";
    EXPECT_EQ(c[1].x, 20) << "expression in a coordinate";
    EXPECT_EQ(c[1].id, -1);
    EXPECT_STREQ(c[2].text, "Sem &tabula\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(c[2].x, 16) << "hexadecimal";
    // The whole value is compared, so WS_TABSTOP must be absent from this button. BS_PUSHBUTTON is
    // 0 and is named only to show the kind.
    EXPECT_EQ(c[2].style, kChildVisible | BS_PUSHBUTTON | WS_DISABLED);
    EXPECT_EQ(c[3].iconId, IDI_SECOND);
    EXPECT_EQ(c[3].style, kChildVisible | SS_ICON);
    EXPECT_EQ(c[3].cx, 0) << "an icon control may leave out its size";
}

TEST(ScriptFeatures, ExtendedDialogOptionsAndGenericControls)
{
    const DialogTemplate* dialog = FindDialogTemplate(IDD_EXTENDED);
    ASSERT_NE(dialog, nullptr);
    // EXSTYLE, LANGUAGE and the font's name are read and go no further.
    EXPECT_EQ(dialog->style, WS_CAPTION | WS_CHILD | DS_SETFONT);
    EXPECT_STREQ(dialog->caption, "Aspas \"duplas\", \\barra e a\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(dialog->fontPointSize, 9);

    ASSERT_EQ(dialog->controlCount, 5u);
    const ControlTemplate* c = dialog->controls;
    // EXPECT_EQ on two char pointers compares addresses, so the template has to point at the
    // constant itself; an equal string stored elsewhere would fail. EXPECT_STREQ is used where
    // only the text counts.
    EXPECT_EQ(c[0].windowClass, kButtonClass) << "class names map to the platform's own";
    EXPECT_EQ(c[0].style, kChildVisible | BS_GROUPBOX | WS_TABSTOP) << "the style before the extended style";
    EXPECT_EQ(c[1].windowClass, kEditClass);
    // An id may be an expression: 1000 + 1 gives 1001.
    EXPECT_EQ(c[1].id, IDC_NAME + 1);
    EXPECT_EQ(c[1].style, kChildVisible | ES_READONLY);
    EXPECT_EQ(c[2].windowClass, kStaticClass);
    EXPECT_EQ(c[2].iconId, IDI_SECOND);
    EXPECT_EQ(c[3].style, kChildVisible | WS_TABSTOP | ES_AUTOHSCROLL);
    EXPECT_STREQ(c[4].text, "Linha\tcom tab");
}

TEST(ScriptFeatures, ListBoxesWithDefaultAndGivenStyles)
{
    const DialogTemplate* dialog = FindDialogTemplate(IDD_LISTS);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->controlCount, 3u);
    const ControlTemplate* c = dialog->controls;
    EXPECT_EQ(c[0].windowClass, kListBoxClass);
    EXPECT_STREQ(c[0].text, "") << "a list box has no text";
    EXPECT_EQ(c[0].id, IDC_NAME);
    EXPECT_EQ(c[0].x, 1);
    EXPECT_EQ(c[0].cy, 40);
    EXPECT_EQ(c[0].style, kChildVisible | LBS_NOTIFY | WS_BORDER) << "the default: notifying, framed";
    // This box lacks the WS_BORDER that the default above has, so the comparison also shows that
    // the default frame is not added to the styles expected here.
    EXPECT_EQ(c[1].style, kChildVisible | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP);
    EXPECT_EQ(c[2].windowClass, kListBoxClass) << "the class name in any case";
    EXPECT_EQ(c[2].style, kChildVisible | LBS_HASSTRINGS | LBS_NOTIFY);
}

// The second id is itself a macro expression, (IDS_FIRST + 1), so finding it shows that the
// compiler worked it out to 401. Both pointers are asserted before either text is read.
TEST(ScriptFeatures, StringTableWithOptionsAndEscapes)
{
    const StringResource* first = FindStringResource(IDS_FIRST);
    const StringResource* second = FindStringResource(IDS_SECOND);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->text, "Primeiro");
    // Texts are held as UTF-8, where the accented e takes the two bytes C3 A9.
    EXPECT_STREQ(second->text, "Segundo! \xC3\xA9");
}

TEST(ScriptFeatures, IconFoundOnTheSearchPath)
{
    const IconResource* icon = FindIconResource(IDI_SECOND);
    ASSERT_NE(icon, nullptr);
    // The header and one directory entry take 6 + 16 = 22 bytes, so anything beyond that is image
    // data.
    EXPECT_GT(icon->icoSize, 22u);
    EXPECT_EQ(GetResourceModule().iconCount, 1u) << "the header included twice defined nothing twice";
}
