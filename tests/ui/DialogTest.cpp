// The main dialog and the About box as a user drives them, through the headless back end.
#include "AboutDlg.h"
#include "RescaleApp.h"
#include "RescaleDlg.h"

#include "AppTitle.h"
#include "ConvertFile.h"
#include "FileDialog.h"
#include "HeadlessDesktop.h"
#include "Resources.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "WindowStyles.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cast is unchecked: use it only on the main dialog's handle, not on the one a field dialog's
// or About box's driver receives.
CRescaleDlg& Main(HeadlessDialog& dialog)
{
    return static_cast<CRescaleDlg&>(dialog.Dialog());
}

// Every test runs in a fresh folder, so that relative paths stay inside it.
class DialogTest : public ::testing::Test {
protected:
    DialogTest() : m_backend(m_desktop)
    {
        char cwd[4096];
        // If the folder cannot be read, "." makes the destructor's chdir a step to nowhere instead
        // of a call with an empty path.
        m_previousFolder = getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(chdir(m_folder.Path().c_str()), 0);
        // Each test is a new run of the program: the choosers start in the current folder.
        CFileDialog::ForgetLastFolder();
    }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time m_folder removes it.
    ~DialogTest() override { (void)chdir(m_previousFolder.c_str()); }

    // Runs the main dialog with driver and returns DoModal's result.
    INT_PTR RunMain(DialogDriver driver)
    {
        // Drivers wait in a queue and each dialog that opens takes the next one. The main dialog's
        // driver therefore has to be queued before DoModal, and a driver for a dialog opened from
        // inside it has to be queued later, from within the main driver; queued before RunMain, it
        // would be taken by the main dialog.
        m_desktop.QueueDialogDriver(std::move(driver));
        CRescaleDlg dlg;
        return dlg.DoModal();
    }

    // The folder as the system resolves it, absolute and without symbolic links. Tests build the
    // paths they expect from this rather than from m_folder, whose text may name the same place in
    // another way.
    static std::string CurrentFolder()
    {
        char cwd[4096];
        return getcwd(cwd, sizeof cwd) ? cwd : "";
    }

    // Writes a 6-column 16-bit image in WGS 84 with its upper-left corner at 50 W, 10 S and pixels
    // of 0.01 degree. The height is the caller's because the progress bar tests count rows.
    // Samples are left to the default, sample i being i.
    static bool WriteInput(const std::string& path, std::uint32_t height)
    {
        TestImage image;
        image.width = 6;
        image.height = height;
        image.tiepoints = {0, 0, 0, -50.0, -10.0, 0};
        image.pixelScale = {0.01, 0.01, 0};
        image.geoKeys = SetWgs84Keys;
        return WriteTestTiff(path, image);
    }

    // The order of these members matters: m_backend is constructed from m_desktop, so the desktop
    // has to be declared first, and it is then also destroyed after the backend has let go.
    HeadlessDesktop m_desktop;
    ScopedBackend m_backend;
    TempFolder m_folder;
    std::string m_previousFolder;
};

// The expectations sit inside the driver because the dialog object lives in RunMain's frame and is
// gone once DoModal has returned. Four backspaces take ".tif" off "entrada.tif", which shows that
// the stored path follows deletions as well as typing.
TEST_F(DialogTest, TypedPathsAreStoredAtEveryKeystroke)
{
    RunMain([](HeadlessDialog& dialog) {
        dialog.Type(IDC_INPUT_PATH, "entrada.tif");
        EXPECT_EQ(Main(dialog).m_strIn, "entrada.tif");
        EXPECT_EQ(Main(dialog).m_strOut, "");
        dialog.Type(IDC_OUTPUT_PATH, "saída");
        EXPECT_EQ(Main(dialog).m_strOut, "saída");
        dialog.Backspace(IDC_INPUT_PATH, 4);
        EXPECT_EQ(Main(dialog).m_strIn, "entrada");
        EXPECT_EQ(dialog.Text(IDC_INPUT_PATH), "entrada");
    });
}

// One press of a browse button with the chooser's answer already decided. The two expected texts
// are checked twice each, in the dialog's member and in its edit box.
struct ChooserCase {
    const char* name;
    int button;
    const char* chosen; // nullptr: cancelled
    const char* expectedInput;
    const char* expectedOutput;
};

void PrintTo(const ChooserCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChooserTest : public DialogTest, public ::testing::WithParamInterface<ChooserCase> {};

// Both boxes are filled by hand first, so that a chooser which touches the wrong one, or a cancel
// which clears something, shows up as a changed "digitado" or "escrito". The answer is queued
// before the click because Click returns only when the chooser has closed.
TEST_P(ChooserTest, OkStoresThePathAndWritesBothBoxes)
{
    const ChooserCase& c = GetParam();
    if (c.chosen)
        m_desktop.QueueFileChoice(CString(c.chosen));
    else
        m_desktop.QueueFileChoice(std::nullopt);
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Type(IDC_INPUT_PATH, "digitado");
        dialog.Type(IDC_OUTPUT_PATH, "escrito");
        dialog.Click(c.button);
        EXPECT_EQ(Main(dialog).m_strIn, c.expectedInput);
        EXPECT_EQ(Main(dialog).m_strOut, c.expectedOutput);
        EXPECT_EQ(dialog.Text(IDC_INPUT_PATH), c.expectedInput);
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), c.expectedOutput);
    });
    std::vector<FileChooserRequest> choosers = m_desktop.FileChoosers();
    ASSERT_EQ(choosers.size(), 1u);
    const FileChooserRequest& request = choosers[0];
    // Both are open-file choosers: any name, new or existing, and no question asked; the
    // input's takes several files, listed as the system's explorer-style chooser lists them.
    EXPECT_TRUE(request.openFileDialog);
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                                 (c.button == IDC_INPUT_BROWSE ? OFN_ALLOWMULTISELECT | OFN_EXPLORER : 0));
    EXPECT_TRUE(request.initialName.IsEmpty());
    ASSERT_EQ(request.filters.size(), c.button == IDC_INPUT_BROWSE ? 2u : 1u);
    EXPECT_EQ(request.filters[0].name, "GEOTIFF (*.tif)");
    // The two choosers differ in what they do to a bare name. The input's has no default
    // extension, so "/dados/MOD13Q1" stays as it is; the output's has "tif", so "/dados/saída"
    // becomes "/dados/saída.tif".
    if (c.button == IDC_INPUT_BROWSE) {
        EXPECT_EQ(request.filters[0].patterns, (std::vector<std::string>{"*.TIF", "*.TIFF"}));
        EXPECT_EQ(request.filters[1].name, "HDF-EOS (*.hdf)");
        EXPECT_EQ(request.filters[1].patterns, (std::vector<std::string>{"*.HDF"}));
        EXPECT_TRUE(request.defaultExtension.IsEmpty());
    } else {
        EXPECT_EQ(request.filters[0].patterns, (std::vector<std::string>{"*.TIF"}));
        EXPECT_EQ(request.defaultExtension, "tif");
    }
}

// A granule chosen as the input: its convertible fields listed, the first selected, and the
// output named after the granule and the field picked with the keyboard, which the
// conversion then takes.
TEST_F(DialogTest, GranuleInputAsksForItsField)
{
    TestGranule granule = VegetationGranule(8, 5);
    // An 8-bit field beside the two 16-bit ones. It is in the file but must not be offered, so the
    // list expected below has two entries, not three.
    TestField bytes;
    bytes.name = "250m 16 days pixel reliability";
    bytes.type = HdfType::Int8;
    granule.grids[0].fields.push_back(bytes);
    const std::string input = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.hdf";
    ASSERT_TRUE(WriteTestGranule(input, granule));
    m_desktop.QueueFileChoice(CString(input.c_str()));
    // The name the dialog should propose: the granule's without ".hdf", a dot, the field's name
    // with its spaces turned into underscores, and ".tif".
    const std::string output = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.250m_16_days_VI_Quality.tif";
    RunMain([&](HeadlessDialog& dialog) {
        // Queued from inside the main dialog's driver, so that the field dialog takes it. The
        // click on the browse button below returns after this inner driver has run and the field
        // dialog is closed.
        m_desktop.QueueDialogDriver([](HeadlessDialog& fields) {
            EXPECT_EQ(fields.ListItems(IDC_FIELD_LIST),
                      (std::vector<CString>{"250m 16 days NDVI", "250m 16 days VI Quality"}));
            EXPECT_EQ(fields.ListSelection(IDC_FIELD_LIST), 0);
            EXPECT_EQ(fields.Focus(), IDC_FIELD_LIST);
            fields.ArrowKey(IDC_FIELD_LIST, +1);
            fields.ArrowKey(IDC_FIELD_LIST, +1); // the last stays selected
            EXPECT_EQ(fields.ListSelection(IDC_FIELD_LIST), 1);
            fields.Key(DialogKey::Enter);
            EXPECT_FALSE(fields.IsOpen());
        });
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(Main(dialog).m_strIn, input.c_str());
        EXPECT_EQ(Main(dialog).m_strField, "250m 16 days VI Quality");
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), output.c_str());
        dialog.Click(IDOK);
    });
    // One record for each dialog shown: the main one and the field dialog. The output's width of 8
    // then ties the converted file to the granule written above, and the absence of message boxes
    // shows that the job raised no complaint.
    std::vector<DialogRecord> dialogs = m_desktop.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[0].templateId == IDD_FIELD_DIALOG || dialogs[1].templateId == IDD_FIELD_DIALOG);
    TiffContents out = ReadTiff(output);
    ASSERT_TRUE(out.opened);
    EXPECT_EQ(out.width, 8u);
    EXPECT_EQ(m_desktop.MessageBoxes().size(), 0u);
}

// The dot in "/dados.v2/saída" belongs to a folder, so the file still gets ".tif", while ".TIF" in
// capitals already counts as an extension. A cancelled chooser leaves both typed texts. The last
// path is longer than this desktop's chooser buffer and must have the same effect as a cancel.
INSTANTIATE_TEST_SUITE_P(
    Choosers, ChooserTest,
    ::testing::Values(
        ChooserCase{"InputKeepsItsName", IDC_INPUT_BROWSE, "/dados/MOD13Q1", "/dados/MOD13Q1", "escrito"},
        ChooserCase{"OutputGetsTheDefaultExtension", IDC_OUTPUT_BROWSE, "/dados/saída", "digitado", "/dados/saída.tif"},
        ChooserCase{"OutputKeepsItsExtension", IDC_OUTPUT_BROWSE, "/dados/x.TIF", "digitado", "/dados/x.TIF"},
        ChooserCase{"ADotInAFolderIsNoExtension", IDC_OUTPUT_BROWSE, "/dados.v2/saída", "digitado",
                    "/dados.v2/saída.tif"},
        ChooserCase{"CancelChangesNothing", IDC_INPUT_BROWSE, nullptr, "digitado", "escrito"},
        ChooserCase{"TooLongForTheBufferIsCancelled", IDC_INPUT_BROWSE,
                    "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                    "aaaaaaaaaaaaaaaaaaa"
                    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                    "aaaaaaaaaaaaaaaaaa"
                    "aaaaaaaaaaaaaaaaaaaaaaa.tif",
                    "digitado", "escrito"}),
    [](const auto& info) { return std::string(info.param.name); });

// A chooser without a buffer of its own (FLTK's) returns a path of any length; the system
// refuses what it cannot open when the job opens it.
// What the field dialog leaves in the main dialog, however it is closed: OK and a double
// click take the field selected, Cancel and Esc change nothing.
TEST_F(DialogTest, TheFieldDialogTakesTheSelectionOrNothing)
{
    const std::string input = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.hdf";
    ASSERT_TRUE(WriteTestGranule(input, VegetationGranule(4, 3)));
    const std::string prefix = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.";
    // One way of closing the field dialog, with what the main dialog must hold afterwards. An
    // empty field together with "previous.tif" means that nothing was taken.
    struct Case {
        const char* name;
        std::function<void(HeadlessDialog&)> drive;
        const char* field;  // in the main dialog afterwards
        std::string output; // the output box afterwards
    };
    const Case cases[] = {
        {"OK on the first", [](HeadlessDialog& d) { d.Click(IDOK); }, "250m 16 days NDVI",
         prefix + "250m_16_days_NDVI.tif"},
        {"down, up and Enter",
         [](HeadlessDialog& d) {
             // Down moves to the second field and the first up comes back. The second up has
             // nowhere to go and must stay on the first field instead of wrapping round to the
             // last.
             d.ArrowKey(IDC_FIELD_LIST, +1);
             d.ArrowKey(IDC_FIELD_LIST, -1);
             d.ArrowKey(IDC_FIELD_LIST, -1);
             d.Key(DialogKey::Enter);
         },
         "250m 16 days NDVI", prefix + "250m_16_days_NDVI.tif"},
        {"double click", [](HeadlessDialog& d) { d.DoubleClick(IDC_FIELD_LIST, 1); }, "250m 16 days VI Quality",
         prefix + "250m_16_days_VI_Quality.tif"},
        {"Cancel after a move",
         [](HeadlessDialog& d) {
             // The selection has moved by the time of the cancel, so a dialog that stored each
             // move at once would fail here.
             d.ArrowKey(IDC_FIELD_LIST, +1);
             d.Click(IDCANCEL);
         },
         "", "previous.tif"},
        {"Esc", [](HeadlessDialog& d) { d.Key(DialogKey::Escape); }, "", "previous.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_desktop.QueueFileChoice(CString(input.c_str()));
        // Each case gets a new main dialog, whose field starts empty. The output typed first is
        // what a refused choice must leave in place, and what an accepted one must replace.
        RunMain([&](HeadlessDialog& dialog) {
            dialog.Type(IDC_OUTPUT_PATH, "previous.tif");
            bool ended = false;
            m_desktop.QueueDialogDriver([&](HeadlessDialog& fields) {
                c.drive(fields);
                // Noted inside the driver, straight after the drive: a dialog left open by its
                // driver also ends in this back end, so looking later could not tell which of the
                // two closed it.
                ended = !fields.IsOpen();
            });
            dialog.Click(IDC_INPUT_BROWSE);
            EXPECT_TRUE(ended) << "the dialog closed itself";
            EXPECT_EQ(Main(dialog).m_strField, c.field);
            EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), c.output.c_str());
            dialog.Click(IDCANCEL);
        });
    }
}

TEST_F(DialogTest, AChooserWithoutABufferReturnsLongPaths)
{
    // A desktop that reports a path buffer of 0, meaning no limit. The same kind of answer is
    // treated as a cancel when it outgrows the fixture's desktop, as the chooser cases above show.
    class UnboundedDesktop final : public HeadlessDesktop {
    public:
        std::size_t ChooserPathBuffer() const override { return 0; }
    } unbounded;
    // Installed over the fixture's backend for the length of this test. From here on choices and
    // drivers go to this desktop, which is why RunMain, bound to m_desktop, is not used.
    ScopedBackend backend(unbounded);
    std::string longPath;
    // Eight folders of 56 bytes each make 448, and the file name adds 16 more. The folders do not
    // exist: what is tested is the text handed back, not the opening of the file.
    for (int i = 0; i < 8; ++i)
        longPath += "/pasta-com-um-nome-comprido-de-quarenta-e-tantas-letras" + std::to_string(i);
    longPath += "/ação_NDVI.tif";
    ASSERT_GT(longPath.size(), 400u);
    unbounded.QueueFileChoice(CString(longPath));
    unbounded.QueueDialogDriver([&](HeadlessDialog& dialog) {
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(Main(dialog).m_strIn, longPath);
        EXPECT_EQ(dialog.Text(IDC_INPUT_PATH), longPath);
    });
    CRescaleDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(unbounded.FileChoosers().size(), 1u);
}

// What the user types into a chooser's name box, over the folder it shows.
struct TypedNameCase {
    const char* name;
    int button;
    const char* typed;
    const char* expected; // "~" stands for the home folder, "." for the current folder
};

void PrintTo(const TypedNameCase& c, std::ostream* os)
{
    *os << c.name;
}

// Points HOME at a folder inside the test's own, so that "~" has a known meaning whoever runs the
// tests.
class TypedNameTest : public DialogTest, public ::testing::WithParamInterface<TypedNameCase> {
protected:
    TypedNameTest() : m_home(m_folder / "casa")
    {
        const char* home = std::getenv("HOME");
        // An optional keeps an unset HOME apart from an empty one, so that the destructor can put
        // back exactly what was there. The environment belongs to the whole process, and later
        // tests would otherwise see this folder.
        m_previousHome = home ? std::optional<std::string>(home) : std::nullopt;
        setenv("HOME", m_home.c_str(), 1);
    }
    ~TypedNameTest() override
    {
        if (m_previousHome)
            setenv("HOME", m_previousHome->c_str(), 1);
        else
            unsetenv("HOME");
    }
    std::string m_home;
    std::optional<std::string> m_previousHome;
};

// The typed name passes through the chooser's own reading of it, unlike a queued choice, which is
// a finished path. Only the box of the button clicked is compared.
TEST_P(TypedNameTest, NamesTypedIntoTheChooserMeanWhatTheUserMeant)
{
    const TypedNameCase& c = GetParam();
    std::string folder = CurrentFolder();
    std::string expected = c.expected;
    // The mark is replaced and the rest kept with its slash: "~/saída.tif" becomes m_home followed
    // by "/saída.tif", and "./a/x.tif" the current folder followed by "/a/x.tif". Expected paths
    // that begin with "/" are used as written.
    if (expected[0] == '~')
        expected = m_home + expected.substr(1);
    else if (expected[0] == '.')
        expected = folder + expected.substr(1);
    m_desktop.QueueTypedFileName(CString(c.typed));
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Click(c.button);
        EXPECT_EQ(dialog.Text(c.button == IDC_INPUT_BROWSE ? IDC_INPUT_PATH : IDC_OUTPUT_PATH), expected);
    });
    ASSERT_EQ(m_desktop.FileChoosers().size(), 1u);
    // The fixture forgets the last folder before each test, so a first chooser has to open in the
    // current one.
    EXPECT_EQ(m_desktop.FileChoosers()[0].initialFolder, folder);
    // The chooser leaves the process where it was.
    EXPECT_EQ(CurrentFolder(), folder);
}

// Steps are resolved in the text: "./a//b/../x.tif" loses the doubled slash and then "b/..",
// leaving "a/x.tif", and going up from the root stays at the root. The "~ninguem-aqui" case relies
// on there being no such user on the machine; the name is then an ordinary one in the folder
// shown. A "~" after the first letter has no special meaning.
INSTANTIATE_TEST_SUITE_P(
    Choosers, TypedNameTest,
    ::testing::Values(
        TypedNameCase{"InputFullPath", IDC_INPUT_BROWSE, "/srv/dados/albers.tif", "/srv/dados/albers.tif"},
        TypedNameCase{"OutputFullPath", IDC_OUTPUT_BROWSE, "/srv/dados/albers", "/srv/dados/albers.tif"},
        TypedNameCase{"InputUnderHome", IDC_INPUT_BROWSE, "~/.cache/x.tif", "~/.cache/x.tif"},
        TypedNameCase{"OutputUnderHome", IDC_OUTPUT_BROWSE, "~/saída", "~/saída.tif"},
        TypedNameCase{"InputRelativeToTheFolderShown", IDC_INPUT_BROWSE, "dados/MOD13Q1.tif", "./dados/MOD13Q1.tif"},
        TypedNameCase{"OutputRelativeToTheFolderShown", IDC_OUTPUT_BROWSE, "saida", "./saida.tif"},
        TypedNameCase{"StepsAndDoubledSlashesResolved", IDC_INPUT_BROWSE, "./a//b/../x.tif", "./a/x.tif"},
        TypedNameCase{"UpFromTheRootStaysThere", IDC_INPUT_BROWSE, "/../../x.tif", "/x.tif"},
        TypedNameCase{"UnknownUserIsAPlainName", IDC_INPUT_BROWSE, "~ninguem-aqui/x.tif", "./~ninguem-aqui/x.tif"},
        TypedNameCase{"TildeInsideANameIsALetter", IDC_OUTPUT_BROWSE, "a~/b", "./a~/b.tif"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the user types into a path box: "~" at its start is a home folder in the stored path,
// while the box keeps the text as typed.
struct TypedTildeCase {
    const char* name;
    const char* home; // HOME while the dialog runs
    const char* typed;
    const char* stored; // "@" stands for the current user's folder in the user database
};

void PrintTo(const TypedTildeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Saves and restores HOME round each case. The value itself is set in the test, since the cases
// differ in it.
class TypedTildeTest : public DialogTest, public ::testing::WithParamInterface<TypedTildeCase> {
protected:
    TypedTildeTest()
    {
        const char* home = std::getenv("HOME");
        m_previousHome = home ? std::optional<std::string>(home) : std::nullopt;
    }
    ~TypedTildeTest() override
    {
        if (m_previousHome)
            setenv("HOME", m_previousHome->c_str(), 1);
        else
            unsetenv("HOME");
    }
    std::optional<std::string> m_previousHome;
};

TEST_P(TypedTildeTest, TildeAtTheStartIsAHomeFolderInTheStoredPath)
{
    const TypedTildeCase& c = GetParam();
    setenv("HOME", c.home, 1);
    // Looks the user up in the database, independently of HOME, so that "~name" can be told apart
    // from "~". The record may be overwritten by the next lookup, so its name and folder are
    // copied into the strings below before any dialog runs.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    std::string typed = c.typed;
    std::string stored = c.stored;
    // The user's name is known only at run time. For a user "ana" with the folder "/home/ana",
    // "~@/x.tif" is typed as "~ana/x.tif" and must be stored as "/home/ana/x.tif", although HOME
    // says "/srv/casa".
    if (std::string::size_type at = typed.find('@'); at != std::string::npos)
        typed.replace(at, 1, user->pw_name);
    if (stored[0] == '@')
        stored = user->pw_dir + stored.substr(1);
    // Both boxes follow the same rule. Each round opens a new dialog, so that nothing typed in one
    // box is left when the other is tried.
    for (int box : {IDC_INPUT_PATH, IDC_OUTPUT_PATH}) {
        RunMain([&](HeadlessDialog& dialog) {
            dialog.Type(box, typed);
            EXPECT_EQ(box == IDC_INPUT_PATH ? Main(dialog).m_strIn : Main(dialog).m_strOut, stored);
            EXPECT_EQ(dialog.Text(box), typed);
        });
    }
}

// HOME with a slash at its end, or HOME being the root itself, must not produce two slashes:
// "/srv/casa/" and "~/x.tif" give "/srv/casa/x.tif", and "/" gives "/x.tif". An unknown user
// leaves the text as typed, here without a folder in front, unlike in the chooser.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TypedTildeTest,
    ::testing::Values(TypedTildeCase{"HomeFolderItself", "/srv/casa", "~", "/srv/casa"},
                      TypedTildeCase{"UnderHome", "/srv/casa", "~/dados/NDVI.tif", "/srv/casa/dados/NDVI.tif"},
                      TypedTildeCase{"HomeWithItsSlash", "/srv/casa/", "~/x.tif", "/srv/casa/x.tif"},
                      TypedTildeCase{"HomeAtTheRoot", "/", "~/x.tif", "/x.tif"},
                      TypedTildeCase{"NamedUser", "/srv/casa", "~@/x.tif", "@/x.tif"},
                      TypedTildeCase{"NamedUserAlone", "/srv/casa", "~@", "@"},
                      TypedTildeCase{"UnknownUserStaysAsTyped", "/srv/casa", "~ninguem-aqui/x.tif",
                                     "~ninguem-aqui/x.tif"},
                      TypedTildeCase{"TildeLaterIsALetter", "/srv/casa", "dados/~/x.tif", "dados/~/x.tif"},
                      TypedTildeCase{"NonAsciiKept", "/srv/casa", "~/ção_NDVI.tif", "/srv/casa/ção_NDVI.tif"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two browse buttons share one remembered folder. Six answers are queued for the six clicks
// below and are taken in that order, so moving a click or an answer shifts all those after it.
TEST_F(DialogTest, ChoosersOpenInTheFolderOfTheLastFileChosen)
{
    std::string start = CurrentFolder();
    ASSERT_EQ(mkdir("dados", 0755), 0);
    std::string dados = start + "/dados";
    m_desktop.QueueTypedFileName(CString("dados/entrada.tif"));
    m_desktop.QueueTypedFileName(CString("saida"));
    // A file chosen in a folder that does not exist leaves the next chooser in the current folder.
    m_desktop.QueueFileChoice(CString("/pasta/que/nao/existe/x.tif"));
    m_desktop.QueueTypedFileName(CString("y.tif"));
    // Cancelling changes nothing.
    m_desktop.QueueTypedFileName(CString("dados/z.tif"));
    m_desktop.QueueFileChoice(std::nullopt);
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Click(IDC_INPUT_BROWSE);
        dialog.Click(IDC_OUTPUT_BROWSE);
        EXPECT_EQ(dialog.Text(IDC_INPUT_PATH), dados + "/entrada.tif");
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), dados + "/saida.tif");
        dialog.Click(IDC_INPUT_BROWSE);
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(dialog.Text(IDC_INPUT_PATH), start + "/y.tif");
        dialog.Click(IDC_OUTPUT_BROWSE);
        dialog.Click(IDC_INPUT_BROWSE);
    });
    std::vector<FileChooserRequest> choosers = m_desktop.FileChoosers();
    ASSERT_EQ(choosers.size(), 6u);
    std::vector<std::string> folders;
    for (const FileChooserRequest& request : choosers)
        folders.push_back(request.initialFolder.Str());
    // Click by click: the first chooser opens at the start and picks a file in dados; the second
    // and third open in dados; the third's answer lies in a missing folder, so the fourth opens at
    // the start again and picks y.tif there; the fifth opens at the start and picks dados/z.tif;
    // the sixth opens in dados and is cancelled.
    EXPECT_EQ(folders, (std::vector<std::string>{start, dados, dados, start, start, dados}));
    EXPECT_EQ(CurrentFolder(), start);
}

// WaitCursorShows counts how often the cursor was put up and WaitCursorShown tells whether it is
// up now. The chooser and the About box must leave the count at 0; each job adds one, and the
// cursor is down again by the time the press returns.
TEST_F(DialogTest, TheWaitCursorShowsForTheWholeJobAndOnlyThen)
{
    ASSERT_TRUE(WriteInput("entrada.tif", 3));
    m_desktop.QueueFileChoice(std::nullopt);
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Click(IDC_INPUT_BROWSE);
        dialog.Click(IDC_ABOUT);
        EXPECT_EQ(m_desktop.WaitCursorShows(), 0);
        // A failing job shows its message while the cursor still says busy.
        dialog.Click(IDOK);
        EXPECT_FALSE(m_desktop.WaitCursorShown());
        EXPECT_EQ(m_desktop.WaitCursorShows(), 1);
        dialog.Type(IDC_INPUT_PATH, "entrada.tif");
        dialog.Type(IDC_OUTPUT_PATH, "saida");
        dialog.Key(DialogKey::Enter);
        EXPECT_FALSE(m_desktop.WaitCursorShown());
        EXPECT_EQ(m_desktop.WaitCursorShows(), 2);
    });
    std::vector<MessageBoxRecord> boxes = m_desktop.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Erro no arquivo");
    // The record keeps the cursor's state at the moment the box appeared, which cannot be checked
    // from the driver, as the click returns after the box is closed.
    EXPECT_TRUE(boxes[0].waitCursor);
    EXPECT_TRUE(ReadTiff(m_folder / "saida.tif").opened);
}

TEST_F(DialogTest, ConverterRunsTheJobOnTheStoredPathsAndTheBarGetsOneStepPerRow)
{
    ASSERT_TRUE(WriteInput("entrada.tif", 5));
    // Not for the conversion: this answer serves the browse click made after the job, whose
    // purpose is to make the dialog write its members back into the boxes.
    m_desktop.QueueFileChoice(CString("entrada.tif"));
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Type(IDC_INPUT_PATH, "entrada.tif");
        dialog.Type(IDC_OUTPUT_PATH, "saida");
        dialog.Click(IDOK);
        EXPECT_TRUE(dialog.IsOpen());

        // The job completed the stored name; the box shows it only once the dialog writes its boxes.
        EXPECT_EQ(Main(dialog).m_strOut, "saida.tif");
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), "saida");
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), "saida.tif");

        using M = RecordingProgressView::Message;
        const RecordingProgressView& bar = dialog.Progress(IDC_PROGRESS);
        // For 5 rows the bar must receive, in this order, a step of 1, a range of 0 to 5, five
        // steps and a return to 0. Highest shows that the bar was full before it went back, which
        // its final position alone cannot.
        std::vector<M> expected = {{PBM_SETSTEP, 1, 0}, {PBM_SETRANGE, 0, MAKELPARAM(0, 5)}};
        for (int row = 0; row < 5; ++row)
            expected.push_back({PBM_STEPIT, 0, 0});
        expected.push_back({PBM_SETPOS, 0, 0});
        EXPECT_EQ(bar.Messages(), expected);
        EXPECT_EQ(bar.Highest(), 5);
        EXPECT_EQ(bar.Position(), 0);
    });
    TiffContents output = ReadTiff(m_folder / "saida.tif");
    ASSERT_TRUE(output.opened);
    // The input has 16 bits a sample, so 8 here shows that the file was converted and not merely
    // copied; its 5 rows match the five steps of the bar.
    EXPECT_EQ(output.bitsPerSample, 8);
    EXPECT_EQ(output.height, 5u);
    EXPECT_TRUE(m_desktop.MessageBoxes().empty());
}

// The user closes the dialog while the job runs: the job stops, says nothing, and leaves
// no file and an earlier output as it was.
TEST_F(DialogTest, ClosingTheDialogDuringTheJobStopsItSilently)
{
    // A desktop that answers yes from the first time it is asked whether the user wants to close.
    // The counter proves that the job did ask, without which the rest of the test could pass for
    // another reason.
    class ClosingDesktop final : public HeadlessDesktop {
    public:
        bool CloseRequestedWhileBusy() override
        {
            ++asked;
            return true;
        }
        int asked = 0;
    } closing;
    ScopedBackend backend(closing);
    ASSERT_TRUE(WriteInput("entrada.tif", 5));
    {
        // Stands at the name that "saida" is completed to, so the job would replace it if it ran
        // to its end.
        FILE* earlier = std::fopen("saida.tif", "w");
        ASSERT_NE(earlier, nullptr);
        std::fputs("uma saída anterior", earlier);
        std::fclose(earlier);
    }
    CString input("entrada.tif");
    CString output("saida");
    CProgressCtrl bar;
    // Called directly, without a dialog: the job's question goes to the installed backend, so no
    // main dialog is needed to stop it.
    ConvertFile(input, output, bar);
    EXPECT_GT(closing.asked, 0);
    EXPECT_TRUE(closing.MessageBoxes().empty());
    EXPECT_EQ(bar.GetPos(), 0);
    // The buffer is larger than the 19 bytes written earlier, so a file that had grown would read
    // back as a longer string and fail the comparison too, not just one that was cut or replaced.
    std::string contents(64, '\0');
    FILE* kept = std::fopen("saida.tif", "r");
    ASSERT_NE(kept, nullptr);
    contents.resize(std::fread(contents.data(), 1, contents.size(), kept));
    std::fclose(kept);
    EXPECT_EQ(contents, "uma saída anterior");
    // Counts what is in the folder so that a partly written or temporary file left by the stopped
    // job is noticed, whatever its name.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        ++files;
    EXPECT_EQ(files, 2u); // the input and the earlier output
}

TEST_F(DialogTest, ConverterWithBothPathsEmptyShowsErroNoArquivo)
{
    RunMain([](HeadlessDialog& dialog) {
        // "Converter" carries the id IDOK, which would close an ordinary dialog. Here it runs the
        // job, and the dialog has to stay open even when the job fails.
        dialog.Click(IDOK);
        EXPECT_TRUE(dialog.IsOpen());
        // Enter while "Converter" has the focus, as it has at the start, does the same.
        EXPECT_EQ(dialog.Focus(), IDOK);
        dialog.Key(DialogKey::Enter);
        EXPECT_TRUE(dialog.IsOpen());
    });
    auto boxes = m_desktop.MessageBoxes();
    // One box for the click and one for Enter, so neither press was lost or handled twice.
    ASSERT_EQ(boxes.size(), 2u);
    for (const MessageBoxRecord& box : boxes) {
        EXPECT_EQ(box.text, "Erro no arquivo");
        EXPECT_EQ(box.caption, AfxGetAppTitle());
        EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    }
}

TEST_F(DialogTest, TabWalksTheTemplateOrderFromConverter)
{
    const DialogTemplate* main = FindDialogTemplate(IDD_RESCALE_DIALOG);
    ASSERT_NE(main, nullptr);
    // The expected order is read from the template, so the test follows a control that is moved
    // there. The count of 7 has to be changed by hand when a tab stop is added or removed.
    std::vector<int> tabStops;
    for (std::size_t i = 0; i < main->controlCount; ++i)
        if (main->controls[i].style & WS_TABSTOP)
            tabStops.push_back(main->controls[i].id);
    ASSERT_EQ(tabStops.size(), 7u);
    RunMain([&](HeadlessDialog& dialog) {
        // Starts with the focus as the dialog opens and adds one entry for each Tab. With 7 stops
        // that makes 8 entries, the last being the first stop again; Shift+Tab from there must go
        // backwards round the end to the last stop.
        std::vector<int> forward{dialog.Focus()};
        for (std::size_t i = 0; i < tabStops.size(); ++i) {
            dialog.Key(DialogKey::Tab);
            forward.push_back(dialog.Focus());
        }
        std::vector<int> expected = tabStops;
        expected.push_back(tabStops.front());
        EXPECT_EQ(forward, expected);
        dialog.Key(DialogKey::ShiftTab);
        EXPECT_EQ(dialog.Focus(), tabStops.back());
    });
}

// A key pressed with the focus on a given control. The paths are empty in these cases, so running
// the job shows one message box, and that box is how a press of "Converter" is recognised.
struct KeyCase {
    const char* name;
    int focus;
    DialogKey key;
    bool endsProgram;
    int aboutBoxes;
    int messageBoxes;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, EnterPressesTheFocusedButtonOrConverterAndEscEnds)
{
    const KeyCase& c = GetParam();
    bool stillOpen = false;
    INT_PTR result = RunMain([&](HeadlessDialog& dialog) {
        dialog.SetFocusId(c.focus);
        dialog.Key(c.key);
        // Read before the Escape that follows, which only ends the cases that left the dialog
        // open. Because of that Escape the result is IDCANCEL in every case, and stillOpen is what
        // tells them apart.
        stillOpen = dialog.IsOpen();
        if (stillOpen)
            dialog.Key(DialogKey::Escape);
    });
    EXPECT_EQ(stillOpen, !c.endsProgram);
    EXPECT_EQ(result, IDCANCEL);
    int about = 0;
    for (const DialogRecord& record : m_desktop.Dialogs())
        about += record.templateId == IDD_ABOUTBOX;
    EXPECT_EQ(about, c.aboutBoxes);
    EXPECT_EQ(static_cast<int>(m_desktop.MessageBoxes().size()), c.messageBoxes);
}

// Enter goes to the button that has the focus; in an edit box it goes to the default button,
// "Converter". So "Sobre" opens the About box, "Terminar" ends the program, and from the input box
// the job runs and reports the empty paths.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         ::testing::Values(KeyCase{"EnterOnConverter", IDOK, DialogKey::Enter, false, 0, 1},
                                           KeyCase{"EnterInTheInputBoxSendsConverter", IDC_INPUT_PATH, DialogKey::Enter,
                                                   false, 0, 1},
                                           KeyCase{"EnterOnSobre", IDC_ABOUT, DialogKey::Enter, false, 1, 0},
                                           KeyCase{"EnterOnTerminar", IDCANCEL, DialogKey::Enter, true, 0, 0},
                                           KeyCase{"EscAsksNothing", IDC_OUTPUT_PATH, DialogKey::Escape, true, 0, 0},
                                           KeyCase{"AltF4", IDOK, DialogKey::AltF4, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, SystemMenuHasMoveCloseThenTheAboutEntry)
{
    RunMain([](HeadlessDialog& dialog) {
        CMenu* menu = dialog.Dialog().GetSystemMenu(FALSE);
        // An ASSERT inside a driver leaves only the driver's function, not the whole test. It is
        // used here where the next lines could not go on without the value, such as a missing menu
        // or too few items.
        ASSERT_NE(menu, nullptr);
        const auto& items = menu->Items();
        ASSERT_GE(items.size(), 4u);
        EXPECT_EQ(items[0].id, SC_MOVE);
        EXPECT_EQ(items[0].text, "&Mover");
        auto close = std::find_if(items.begin(), items.end(), [](const MenuItem& item) { return item.id == SC_CLOSE; });
        ASSERT_NE(close, items.end());
        // Compares the first 7 bytes only, so the label may go on after the word, for example with
        // its shortcut.
        EXPECT_EQ(close->text.Str().substr(0, 7), "&Fechar");
        EXPECT_TRUE(items[items.size() - 2].flags & MF_SEPARATOR);
        EXPECT_EQ(items.back().id, static_cast<UINT_PTR>(IDM_ABOUTBOX));
        EXPECT_EQ(items.back().text, "&About Pardovex...");
        EXPECT_EQ(items.back().flags, MF_STRING);
    });
}

// A command sent as the system menu would send it, with the three effects told apart: the program
// ending, the About box opening, or the window being moved by the keyboard.
struct SysCommandCase {
    const char* name;
    UINT command;
    bool endsProgram;
    bool opensAbout;
    bool moving;
};

void PrintTo(const SysCommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class SysCommandTest : public DialogTest, public ::testing::WithParamInterface<SysCommandCase> {};

TEST_P(SysCommandTest, CommandsArriveAsWmSysCommand)
{
    const SysCommandCase& c = GetParam();
    bool stillOpen = false;
    bool moving = false;
    RunMain([&](HeadlessDialog& dialog) {
        // Text in a box and in its member, compared again after the command, so that a command
        // handler which reloads or clears the dialog's data is caught.
        dialog.Type(IDC_OUTPUT_PATH, "saida");
        dialog.Dialog().SendMessage(WM_SYSCOMMAND, c.command, 0);
        stillOpen = dialog.IsOpen();
        moving = dialog.MovingByKeyboard();
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), "saida");
        EXPECT_EQ(Main(dialog).m_strOut, "saida");
    });
    EXPECT_EQ(stillOpen, !c.endsProgram);
    EXPECT_EQ(moving, c.moving);
    // A dialog opened from the main one is listed before it, so the About box comes first and the
    // main dialog last. The About box is centred over its parent's template; the main dialog has
    // no parent, hence 0.
    auto dialogs = m_desktop.Dialogs();
    ASSERT_EQ(dialogs.size(), c.opensAbout ? 2u : 1u);
    if (c.opensAbout) {
        EXPECT_EQ(dialogs[0].templateId, IDD_ABOUTBOX);
        EXPECT_EQ(dialogs[0].caption, "About Pardovex");
        EXPECT_EQ(dialogs[0].centeredOverTemplate, IDD_RESCALE_DIALOG);
    }
    EXPECT_EQ(dialogs.back().templateId, IDD_RESCALE_DIALOG);
    EXPECT_EQ(dialogs.back().centeredOverTemplate, 0);
}

// Windows uses the low four bits of a WM_SYSCOMMAND value for itself, so a handler has to mask
// them off before comparing. The second case sets all four and must still open the About box.
INSTANTIATE_TEST_SUITE_P(SysCommands, SysCommandTest,
                         ::testing::Values(SysCommandCase{"About", IDM_ABOUTBOX, false, true, false},
                                           SysCommandCase{"AboutWithLowBitsSet", IDM_ABOUTBOX | 0x000F, false, true,
                                                          false},
                                           SysCommandCase{"Move", SC_MOVE, false, false, true},
                                           SysCommandCase{"Close", SC_CLOSE, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, TheSystemMenuOpensFromTheKeyboardAndTheBackground)
{
    // One answer for each time the menu opens. The key chooses About, the first right click is
    // dismissed with 0 and must leave the dialog open, and the second chooses Close.
    m_desktop.QueueMenuChoice(IDM_ABOUTBOX);
    m_desktop.QueueMenuChoice(0);
    m_desktop.QueueMenuChoice(SC_CLOSE);
    bool openAfterDismiss = false;
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Key(DialogKey::SystemMenu);
        dialog.RightClickBackground();
        openAfterDismiss = dialog.IsOpen();
        dialog.RightClickBackground();
    });
    EXPECT_TRUE(openAfterDismiss);
    auto menus = m_desktop.MenusShown();
    ASSERT_EQ(menus.size(), 3u);
    // The menu opened by the keyboard has no pointer position to appear at, unlike the one opened
    // by a right click.
    EXPECT_FALSE(menus[0].atPointer);
    EXPECT_TRUE(menus[1].atPointer);
    EXPECT_EQ(menus[0].items.back().id, static_cast<UINT_PTR>(IDM_ABOUTBOX));
    auto dialogs = m_desktop.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].templateId, IDD_ABOUTBOX);
}

// A way into the About box combined with a way out of it.
struct AboutCase {
    const char* name;
    bool fromSystemMenu;
    int closeWith; // 0: the close box, else a dialog key's effect: IDOK Enter, IDCANCEL Esc
};

void PrintTo(const AboutCase& c, std::ostream* os)
{
    *os << c.name;
}

class AboutTest : public DialogTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutTest, BothWaysShowTheSameBoxAndReturnUnchanged)
{
    const AboutCase& c = GetParam();
    std::vector<CString> shown;
    int focus = 0;
    // Both drivers are queued beforehand: the main dialog opens first and takes this one, and the
    // About box takes the next. The text typed here must be unchanged in the box and in the member
    // when the About box has closed.
    m_desktop.QueueDialogDriver([&](HeadlessDialog& main) {
        main.Type(IDC_INPUT_PATH, "entrada.tif");
        if (c.fromSystemMenu)
            main.Dialog().SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        else
            main.Click(IDC_ABOUT);
        EXPECT_TRUE(main.IsOpen());
        EXPECT_EQ(Main(main).m_strIn, "entrada.tif");
        EXPECT_EQ(main.Text(IDC_INPUT_PATH), "entrada.tif");
    });
    m_desktop.QueueDialogDriver([&](HeadlessDialog& about) {
        // Focus and texts are copied out while the box is open and compared after both dialogs are
        // gone.
        focus = about.Focus();
        shown = about.Texts();
        if (c.closeWith == IDOK)
            about.Key(DialogKey::Enter);
        else if (c.closeWith == IDCANCEL)
            about.Key(DialogKey::Escape);
        else
            about.CloseBox();
        EXPECT_FALSE(about.IsOpen());
    });
    CRescaleDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(focus, IDOK);
    auto dialogs = m_desktop.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].templateId, IDD_ABOUTBOX);
    // Tells a box closed by the key or close button from one that was merely left open at the end
    // of its driver.
    EXPECT_TRUE(dialogs[0].endedByDriver);
    EXPECT_EQ(dialogs[0].centeredOverTemplate, IDD_RESCALE_DIALOG);
    // In template order: the version line, the notice, OK, institute, division, contact.
    const std::vector<CString> expected = {"Pardovex Versão 1.0",
                                           "© 2026",
                                           "OK",
                                           "Conversor de GeoTIFF MODIS 16 para 8 bits",
                                           "Desenvolvido pela equipe Pardovex",
                                           "Contato: equipe Pardovex"};
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(About, AboutTest,
                         ::testing::Values(AboutCase{"SobreThenOk", false, IDOK},
                                           AboutCase{"SobreThenEsc", false, IDCANCEL},
                                           AboutCase{"SobreThenCloseBox", false, 0},
                                           AboutCase{"SystemMenuThenOk", true, IDOK},
                                           AboutCase{"SystemMenuThenCloseBox", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program has no help file: F1 shows nothing and leaves both dialogs as they were.
TEST_F(DialogTest, F1DoesNothing)
{
    // F1 is pressed in the main dialog first and then, through the second driver, in the About box
    // it opens. In each the dialog has to stay open, and no message box may appear in either.
    m_desktop.QueueDialogDriver([](HeadlessDialog& main) {
        main.Type(IDC_OUTPUT_PATH, "saida");
        main.Key(DialogKey::Help);
        EXPECT_TRUE(main.IsOpen());
        EXPECT_EQ(main.Text(IDC_OUTPUT_PATH), "saida");
        main.Click(IDC_ABOUT);
    });
    m_desktop.QueueDialogDriver([](HeadlessDialog& about) {
        about.Key(DialogKey::Help);
        EXPECT_TRUE(about.IsOpen());
    });
    CRescaleDlg dlg;
    dlg.DoModal();
    EXPECT_TRUE(m_desktop.MessageBoxes().empty());
}

TEST_F(DialogTest, InitInstanceShowsTheMainDialogWithItsIconAndReturnsFalse)
{
    // The two window pointers are only compared once the dialog is gone, never followed.
    CWnd* mainDuringRun = nullptr;
    HICON big = nullptr;
    HICON small = nullptr;
    CWnd* dialogObject = nullptr;
    m_desktop.QueueDialogDriver([&](HeadlessDialog& main) {
        mainDuringRun = AfxGetMainWnd();
        dialogObject = &main.Dialog();
        big = main.Icon(true);
        small = main.Icon(false);
        main.Key(DialogKey::Escape);
    });
    // In an MFC program, FALSE from InitInstance ends it without a message loop. That is the right
    // answer here, as the dialog has already run its whole life inside the call.
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    // theApp outlives the test, so its main window pointer, which would refer to a dialog that no
    // longer exists, is cleared for the tests that follow.
    theApp.m_pMainWnd = nullptr;
    EXPECT_EQ(mainDuringRun, dialogObject);
    auto dialogs = m_desktop.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, IDD_RESCALE_DIALOG);
    EXPECT_EQ(dialogs[0].caption, "Converter MODIS Geotiff16 para Geotiff8");
    ASSERT_NE(big, nullptr);
    // Both sizes are the same handle: the program sets one 32 by 32 icon for the large and the
    // small one.
    EXPECT_EQ(big, small);
    EXPECT_EQ(big, theApp.LoadIcon(IDR_MAINFRAME));
    EXPECT_EQ(big->width, 32);
    EXPECT_EQ(big->height, 32);
}

TEST_F(DialogTest, MinimisedTheDialogPaintsItsIconCentred)
{
    RunMain([](HeadlessDialog& main) {
        // Painted normally first, as the contrast: the icon and the erased background belong to
        // the minimised state alone.
        PaintRecord normal = main.Paint();
        EXPECT_TRUE(normal.icons.empty());
        EXPECT_EQ(normal.erasures, 0);

        main.SetIconic(true);
        PaintRecord iconic = main.Paint();
        EXPECT_EQ(iconic.erasures, 1);
        ASSERT_EQ(iconic.icons.size(), 1u);
        CRect client;
        main.Dialog().GetClientRect(&client);
        // The added 1 rounds an odd gap up: a client width of 101 gives (101 - 32 + 1) / 2 = 35,
        // and 100 gives 34. The dialog has to use the same rounding or the icon is one pixel off.
        EXPECT_EQ(iconic.icons[0].x, (client.Width() - 32 + 1) / 2);
        EXPECT_EQ(iconic.icons[0].y, (client.Height() - 32 + 1) / 2);
        EXPECT_EQ(iconic.icons[0].icon, AfxGetApp()->LoadIcon(IDR_MAINFRAME));
        // The icon shown while dragging the minimised window must be the one painted; the message
        // returns it as a plain number, hence the cast.
        EXPECT_EQ(reinterpret_cast<HICON>(main.Dialog().SendMessage(WM_QUERYDRAGICON)), iconic.icons[0].icon);
    });
}

} // namespace

namespace {

// Two tiles of one lattice side by side: "a" to the west, "b" to the east of it.
bool WriteTile(const std::string& path, double west)
{
    TestImage image;
    image.width = 6;
    image.height = 3;
    image.tiepoints = {0, 0, 0, west, -10.0, 0};
    image.pixelScale = {0.01, 0.01, 0};
    image.geoKeys = SetWgs84Keys;
    // The samples run from -1000 in steps of 500 up to 7500. The arithmetic is unsigned, so it
    // wraps for the first two, and the cast to 16 bits brings back -1000 and -500.
    for (std::uint32_t i = 0; i < image.width * image.height; ++i)
        image.samples.push_back(static_cast<std::int16_t>(i * 500 - 1000));
    return WriteTestTiff(path, image);
}

// What the library's own job gives for these inputs: the output's pixels, or the message
// the dialog must show instead.
struct JobOutcome {
    std::vector<std::uint8_t> pixels;
    std::string message;
};

// Runs the job without a dialog but with the options the dialog uses, so that a difference in the
// result can only come from the way the dialog passed on its inputs. The output needs a name of
// its own, or it would replace the file the dialog wrote.
JobOutcome LibraryOutcome(const std::vector<std::string>& inputs, const std::string& output,
                          const std::string& field = "", const std::string& mask = "")
{
    std::vector<std::filesystem::path> paths(inputs.begin(), inputs.end());
    pardovex::ConvertResult result =
        pardovex::Convert(paths, output, DialogConvertOptions(CString(field), CString(mask)));
    if (!result.Ok())
        return {{}, pardovex::ResultMessage(result)};
    return {ReadTiff(output).samples8, ""};
}

// Any message box counts as a failure, and the last one shown is taken as its reason. The output
// is then not read, even if a file is there.
JobOutcome DialogOutcome(const HeadlessDesktop& desktop, const std::string& output)
{
    std::vector<MessageBoxRecord> boxes = desktop.MessageBoxes();
    if (!boxes.empty())
        return {{}, boxes.back().text.Str()};
    return {ReadTiff(output).samples8, ""};
}

// One route by which two files can reach the input box. The function receives the desktop for
// queued answers, the dialog, and the paths of both tiles.
struct SeveralCase {
    const char* name;
    // How the two tiles' paths reach the input box.
    std::function<void(HeadlessDesktop&, HeadlessDialog&, const std::string&, const std::string&)> give;
};

void PrintTo(const SeveralCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds the address a file manager would send. Each byte outside letters, digits and "/-_." is
// escaped on its own, so a space becomes %20 and "ç", two bytes in UTF-8, becomes %C3%A7. The
// bytes are read as unsigned because isalnum accepts no negative values.
std::string FileUri(const std::string& path)
{
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.')
            uri += static_cast<char>(c);
        else {
            // Room for the percent sign, two hexadecimal digits and the closing NUL.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

class SeveralInputsTest : public DialogTest, public ::testing::WithParamInterface<SeveralCase> {};

// However several files arrive, the box shows them quoted, apart by a space, and
// "Converter" gives them all to one job: the dialog's output (or message) is the library's.
TEST_P(SeveralInputsTest, TheBoxListsThemQuotedAndConverterMergesThem)
{
    const std::string a = CurrentFolder() + "/tile a_NDVI.tif";
    const std::string b = CurrentFolder() + "/tile ç_NDVI.tif";
    ASSERT_TRUE(WriteTile(a, -50.0));
    // The first tile is 6 pixels of 0.01 degree wide, so the second begins exactly where it ends:
    // -50.0 + 0.06 = -49.94.
    ASSERT_TRUE(WriteTile(b, -49.94));
    const std::string listed = "\"" + a + "\" \"" + b + "\"";
    RunMain([&](HeadlessDialog& dialog) {
        GetParam().give(m_desktop, dialog, a, b);
        EXPECT_EQ(dialog.Text(IDC_INPUT_PATH), listed.c_str());
        EXPECT_EQ(Main(dialog).m_strIn, listed.c_str());
        // Choosing several files may have put a proposed output in this box. Backspacing 200 times
        // empties it, as long as the proposal is no longer than that, and does nothing harmful in
        // a box already empty.
        dialog.Backspace(IDC_OUTPUT_PATH, 200);
        dialog.Type(IDC_OUTPUT_PATH, "mosaico.tif");
        dialog.Click(IDOK);
    });
    // Run after the dialog's job and written under another name, so that the two results can be
    // compared side by side.
    const JobOutcome expected = LibraryOutcome({a, b}, m_folder / "biblioteca.tif");
    const JobOutcome shown = DialogOutcome(m_desktop, m_folder / "mosaico.tif");
    EXPECT_EQ(shown.message, expected.message);
    EXPECT_EQ(shown.pixels, expected.pixels);
    if (expected.message.empty()) {
        // Two tiles of 6 columns side by side make 12, by 3 rows. Checked only on success, since a
        // failed job has no pixels.
        EXPECT_EQ(shown.pixels.size(), 12u * 3u) << "one output over both tiles";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, SeveralInputsTest,
    ::testing::Values(
        SeveralCase{"Chooser",
                    [](HeadlessDesktop& desktop, HeadlessDialog& dialog, const std::string& a, const std::string& b) {
                        desktop.QueueFileChoices({CString(a), CString(b)});
                        dialog.Click(IDC_INPUT_BROWSE);
                    }},
        SeveralCase{"TypedIntoTheChooser",
                    [](HeadlessDesktop& desktop, HeadlessDialog& dialog, const std::string&, const std::string&) {
                        // Relative names, one plain and one with "./", which the chooser has to
                        // complete with the folder it shows to reach the same full paths as the
                        // other cases.
                        desktop.QueueTypedFileName(CString("\"tile a_NDVI.tif\" \"./tile ç_NDVI.tif\""));
                        dialog.Click(IDC_INPUT_BROWSE);
                    }},
        SeveralCase{"DropOnTheBox",
                    [](HeadlessDesktop&, HeadlessDialog& dialog, const std::string& a, const std::string& b) {
                        // Text already in the box, which the drop has to replace and not add to.
                        // The line that starts with "#" is a comment in a list of addresses and
                        // must not count as a file.
                        dialog.Type(IDC_INPUT_PATH, "texto anterior");
                        dialog.Drop(IDC_INPUT_PATH,
                                    "# de um gerenciador\r\n" + FileUri(a) + "\r\n" + FileUri(b) + "\r\n");
                    }},
        SeveralCase{"DropOnTheBackground",
                    [](HeadlessDesktop&, HeadlessDialog& dialog, const std::string& a, const std::string& b) {
                        // The control number 0 stands for the dialog's background. This list ends
                        // its lines with a bare newline and names the host in the second address,
                        // whose path comes without escapes; the result must be the same.
                        dialog.Drop(0, FileUri(a) + "\n" + "file://localhost" + b + "\n");
                    }},
        SeveralCase{"Typed", [](HeadlessDesktop&, HeadlessDialog& dialog, const std::string& a,
                                const std::string& b) { dialog.Type(IDC_INPUT_PATH, "\"" + a + "\" \"" + b + "\""); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each of several names typed in quotes may start with "~", as one typed name may.
TEST_F(DialogTest, EachOfSeveralTypedNamesMayStartWithTheHomeFolder)
{
    const std::string a = CurrentFolder() + "/tile a_NDVI.tif";
    const std::string b = CurrentFolder() + "/tile b_NDVI.tif";
    ASSERT_TRUE(WriteTile(a, -50.0));
    ASSERT_TRUE(WriteTile(b, -49.94));
    const char* home = std::getenv("HOME");
    // This fixture does not look after HOME, so the test keeps the old value itself. Avoid an
    // ASSERT between here and the restoring lines: its early return would leave the changed HOME
    // to later tests.
    const std::optional<std::string> previousHome = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("HOME", CurrentFolder().c_str(), 1);
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Type(IDC_INPUT_PATH, "\"~/tile a_NDVI.tif\" \"~/tile b_NDVI.tif\"");
        dialog.Type(IDC_OUTPUT_PATH, "mosaico.tif");
        dialog.Click(IDOK);
    });
    if (previousHome)
        setenv("HOME", previousHome->c_str(), 1);
    else
        unsetenv("HOME");
    // The library gets the full paths, so equal results mean that the "~" of the second name was
    // expanded as well as that of the first.
    const JobOutcome expected = LibraryOutcome({a, b}, m_folder / "biblioteca.tif");
    const JobOutcome shown = DialogOutcome(m_desktop, m_folder / "mosaico.tif");
    EXPECT_EQ(shown.message, expected.message);
    EXPECT_EQ(shown.pixels, expected.pixels);
}

// A chooser's several files propose an output beside the first, named after the group; a
// drop refused in part changes nothing.
TEST_F(DialogTest, SeveralChosenProposeTheGroupsNameAndAPartialDropIsRefused)
{
    // The two files are never written, as only their names matter here. The proposal keeps the
    // parts they share and drops those that differ, the tile and the number after 006:
    // "MOD13Q1.A2011081.006.NDVI.tif".
    const std::string a = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.2015102030405.NDVI.tif";
    const std::string b = CurrentFolder() + "/MOD13Q1.A2011081.h13v10.006.2015102030406.NDVI.tif";
    m_desktop.QueueFileChoices({CString(a), CString(b)});
    RunMain([&](HeadlessDialog& dialog) {
        dialog.Type(IDC_OUTPUT_PATH, "escrito");
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), (CurrentFolder() + "/MOD13Q1.A2011081.006.NDVI.tif").c_str());
        const CString listed = dialog.Text(IDC_INPUT_PATH);
        // One address of the two is not a local file. The drop is refused as a whole, without
        // taking the file that would have been usable, and an empty drop is ignored in the same
        // way.
        dialog.Drop(IDC_INPUT_PATH, FileUri(a) + "\r\nhttps://example.org/b.tif\r\n");
        dialog.Drop(0, "");
        EXPECT_EQ(dialog.Text(IDC_INPUT_PATH), listed);
        // One file dropped is its path, unquoted, as before.
        dialog.Drop(IDC_INPUT_PATH, FileUri(a) + "\r\n");
        EXPECT_EQ(Main(dialog).m_strIn, a.c_str());
        // Several chosen of which one has a quote in its name: the list cannot hold them.
        m_desktop.QueueFileChoices({CString(b), CString(CurrentFolder() + "/com \"aspas\".tif")});
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(Main(dialog).m_strIn, a.c_str());
    });
    std::vector<MessageBoxRecord> boxes = m_desktop.MessageBoxes();
    // The single box belongs to the quoted name. It also shows that the refused drops above were
    // passed over without a message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Um dos arquivos tem aspas no nome: vários arquivos juntos não podem ter aspas no nome.");
}

// What Converter does with a box it cannot read as names: a message that says how to write
// several, and no job; one name, with or without its quotes, is the job of today.
TEST_F(DialogTest, ConverterReadsTheBoxAsOneNameOrAQuotedList)
{
    ASSERT_TRUE(WriteInput("entrada com espaço.tif", 3));
    // Text typed into the input box and what "Converter" must answer: a message, or a conversion
    // of the file written above when there is none.
    struct Case {
        const char* name;
        const char* typed;
        const char* message; // nullptr: the conversion runs
    };
    const Case cases[] = {
        {"one name with spaces", "entrada com espaço.tif", nullptr},
        {"one name in quotes", "\"entrada com espaço.tif\"", nullptr},
        {"a quote without its pair", "\"entrada com espaço.tif\" \"b.tif",
         "Aspas sem par na caixa de entrada: cada arquivo vai entre aspas, como em \"a.tif\" \"b.tif\"."},
        {"a name outside the quotes", "\"entrada com espaço.tif\" b.tif",
         "Na caixa de entrada, vários arquivos vão cada um entre aspas, separados por espaço, como em \"a.tif\" "
         "\"b.tif\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes recorded by the previous case and removes its output, so that each case
        // is judged on what it did itself. The cursor count is read after the clearing and
        // compared with its later value, not with a fixed number.
        m_desktop.Clear();
        std::filesystem::remove(m_folder / "saida.tif");
        const int shows = m_desktop.WaitCursorShows();
        RunMain([&](HeadlessDialog& dialog) {
            dialog.Type(IDC_INPUT_PATH, c.typed);
            dialog.Type(IDC_OUTPUT_PATH, "saida");
            dialog.Click(IDOK);
        });
        std::vector<MessageBoxRecord> boxes = m_desktop.MessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, AfxGetAppTitle());
            // The job puts up the wait cursor, so an unchanged count means that the text was
            // refused before any job began.
            EXPECT_EQ(m_desktop.WaitCursorShows(), shows) << "no job ran";
            EXPECT_FALSE(std::filesystem::exists(m_folder / "saida.tif"));
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(ReadTiff(m_folder / "saida.tif").height, 3u);
        }
    }
}

// Two granules chosen together: the field dialog lists the fields both have, in the first
// one's order, and the output is named after the group.
TEST_F(DialogTest, TheFieldDialogOfSeveralGranulesListsTheFieldsTheyAllHave)
{
    TestGranule first = VegetationGranule(4, 3);
    TestField onlyFirst;
    onlyFirst.name = "250m 16 days EVI";
    // Put in front of the first granule's fields, and absent from the second, so the list must
    // leave it out and begin with the NDVI.
    first.grids[0].fields.insert(first.grids[0].fields.begin(), onlyFirst);
    TestGranule second = VegetationGranule(4, 3);
    TestField onlySecond;
    onlySecond.name = "250m 16 days red reflectance";
    second.grids[0].fields.push_back(onlySecond);
    // The second granule now has quality, NDVI and red reflectance, in that order. A list built in
    // the second's order would put the quality first, so the order expected below can only be the
    // first granule's.
    std::swap(second.grids[0].fields[0], second.grids[0].fields[1]);
    const std::string a = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.2015102030405.hdf";
    const std::string b = CurrentFolder() + "/MOD13Q1.A2011081.h13v10.006.2015102030406.hdf";
    ASSERT_TRUE(WriteTestGranule(a, first));
    ASSERT_TRUE(WriteTestGranule(b, second));
    m_desktop.QueueFileChoices({CString(a), CString(b)});
    RunMain([&](HeadlessDialog& dialog) {
        m_desktop.QueueDialogDriver([](HeadlessDialog& fields) {
            EXPECT_EQ(fields.ListItems(IDC_FIELD_LIST),
                      (std::vector<CString>{"250m 16 days NDVI", "250m 16 days VI Quality"}));
            EXPECT_EQ(fields.ListSelection(IDC_FIELD_LIST), 0);
            fields.Click(IDOK);
        });
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(Main(dialog).m_strField, "250m 16 days NDVI");
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH),
                  (CurrentFolder() + "/MOD13Q1.A2011081.006.250m_16_days_NDVI.tif").c_str());
    });
    // The main dialog and a single field dialog: the question is asked once for the group, not
    // once for each granule.
    ASSERT_EQ(m_desktop.Dialogs().size(), 2u);
}

// The masks beside the field list: open only while an index field is selected, the choice
// kept for the next granule of the run, and given to the job with the field.
TEST_F(DialogTest, TheMaskIsForIndexFieldsKeptForTheRunAndGivenToTheJob)
{
    const std::string input = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.hdf";
    ASSERT_TRUE(WriteTestGranule(input, VegetationGranule(8, 5)));
    // Three answers naming the same granule, for the three browse clicks: one that chooses a mask,
    // one that takes the quality field, and one that is cancelled.
    m_desktop.QueueFileChoice(CString(input));
    m_desktop.QueueFileChoice(CString(input));
    m_desktop.QueueFileChoice(CString(input));
    const std::string masked = CurrentFolder() + "/MOD13Q1.A2011081.h12v10.006.250m_16_days_NDVI.tif";
    RunMain([&](HeadlessDialog& dialog) {
        m_desktop.QueueDialogDriver([](HeadlessDialog& fields) {
            EXPECT_EQ(fields.ListItems(IDC_MASK_LIST),
                      (std::vector<CString>{"Nenhuma", "MODLAND boa", "MODLAND boa ou a conferir", "Confiabilidade boa",
                                            "Confiabilidade boa ou marginal"}));
            EXPECT_EQ(fields.ListSelection(IDC_MASK_LIST), 0) << "at first, no mask";
            EXPECT_TRUE(fields.ListEnabled(IDC_MASK_LIST)) << "the NDVI is an index";
            fields.ArrowKey(IDC_FIELD_LIST, +1);
            EXPECT_FALSE(fields.ListEnabled(IDC_MASK_LIST)) << "the VI Quality is none";
            // An arrow key sent to the disabled list. It must have no effect, which the selection
            // of 0, checked when the list is open again, confirms.
            fields.ArrowKey(IDC_MASK_LIST, +1);
            fields.Key(DialogKey::Tab);
            EXPECT_EQ(fields.Focus(), IDOK) << "Tab passes the closed list by";
            fields.ArrowKey(IDC_FIELD_LIST, -1);
            EXPECT_TRUE(fields.ListEnabled(IDC_MASK_LIST));
            EXPECT_EQ(fields.ListSelection(IDC_MASK_LIST), 0);
            fields.Key(DialogKey::Tab);
            EXPECT_EQ(fields.Focus(), IDC_MASK_LIST);
            // Moves to the second entry, "MODLAND boa", which the main dialog stores under the
            // name the job knows, "modland-good".
            fields.ArrowKey(IDC_MASK_LIST, +1);
            fields.Key(DialogKey::Enter);
        });
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(Main(dialog).m_strMask, "modland-good");
        EXPECT_EQ(dialog.Text(IDC_OUTPUT_PATH), masked.c_str());
        dialog.Click(IDOK);

        // The next field dialog shows the mask kept; the VI Quality takes none, and the
        // choice stays for the next index field.
        m_desktop.QueueDialogDriver([](HeadlessDialog& fields) {
            EXPECT_EQ(fields.ListSelection(IDC_MASK_LIST), 1);
            fields.DoubleClick(IDC_FIELD_LIST, 1);
        });
        dialog.Click(IDC_INPUT_BROWSE);
        EXPECT_EQ(Main(dialog).m_strField, "250m 16 days VI Quality");
        // The mask stored for the job is empty because the quality field takes none. The entry
        // selected in the list is remembered apart from it, as the third field dialog shows by
        // opening on 1 again.
        EXPECT_EQ(Main(dialog).m_strMask, "");
        m_desktop.QueueDialogDriver([](HeadlessDialog& fields) {
            EXPECT_EQ(fields.ListSelection(IDC_MASK_LIST), 1);
            // Cancelled, since this dialog is opened only to look at the selection it starts with.
            fields.Key(DialogKey::Escape);
        });
        dialog.Click(IDC_INPUT_BROWSE);
    });
    const std::string field = "250m 16 days NDVI";
    const JobOutcome expected = LibraryOutcome({input}, m_folder / "biblioteca.tif", field, "modland-good");
    // The same job without a mask, as a control: if the mask were ignored by the dialog and the
    // library alike, the comparison with the masked result would still hold, and only the
    // difference from this one would reveal it.
    const JobOutcome unmasked = LibraryOutcome({input}, m_folder / "sem_mascara.tif", field, "");
    const JobOutcome shown = DialogOutcome(m_desktop, masked);
    EXPECT_EQ(shown.message, expected.message);
    EXPECT_EQ(shown.pixels, expected.pixels);
    EXPECT_NE(shown.pixels, unmasked.pixels) << "the mask took some pixels";
    // A mask written as a condition, which the list does not offer in that form, has to reach the
    // options unchanged.
    EXPECT_EQ(DialogConvertOptions(CString(field), CString("reliability<=1")).quality.mask, "reliability<=1");
}

} // namespace
