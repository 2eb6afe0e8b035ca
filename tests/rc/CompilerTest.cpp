// pardovex-rc run as the build runs it: what it writes for good scripts, and how it stops
// on bad ones (one "file:line: error: ..." line, status 1, no output left behind).
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the pardovex-rc program as a separate process on scripts in temporary folders and compares
// its exit status, standard error and output files with what is expected. CompileScript writes a
// script and its companion files, then hands over to RunCompiler, which quotes the arguments into
// a shell command and gathers the outcome in a RunResult. MalformedCases is a table of faulty
// scripts run by one parameterized test; the tests after it cover scripts that compile, the
// depfile and the command line. Runs in the same folder share its stderr.txt, so each run's errors
// are read back before the next one starts.
struct ExtraFile {
    const char* name;
    std::string contents;
};

// What one run left behind. The status means something only when exited is true and stays -1
// otherwise, so a test that must tell a crash from a refusal checks exited first.
struct RunResult {
    bool exited = false; // false: killed by a signal
    int status = -1;
    std::string errors;
};

// Makes one shell word of any text: inside single quotes the shell takes every character literally
// except the quote itself. That one is written as '\'' (close, an escaped quote, open again), so
// it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A path as make and ninja read it in a depfile: a space or '#' after a backslash, '$' doubled.
std::string DepfilePath(const std::string& path)
{
    std::string escaped;
    for (const char c : path) {
        if (c == ' ' || c == '#')
            escaped += '\\';
        if (c == '$')
            escaped += '$';
        escaped += c;
    }
    return escaped;
}

// Runs the compiler through the shell and waits for it. Arguments are quoted one by one, so
// spaces, quotes and '$' in a temporary path reach the program unchanged.
RunResult RunCompiler(const TempFolder& folder, const std::vector<std::string>& args)
{
    std::string command = Quote(PARDOVEX_RC_PATH);
    for (const std::string& arg : args) {
        command += ' ';
        command += Quote(arg);
    }
    // Standard output is dropped. The redirection truncates stderr.txt, so a second run in the
    // same folder doesn't see the first one's errors.
    command += " >/dev/null 2>";
    command += Quote(folder / "stderr.txt");
    const int status = std::system(command.c_str());
    RunResult result;
    // A result of -1 means the shell could not be started or waited for, and is not a wait status,
    // so it is ruled out before the macros take the value apart.
    result.exited = status != -1 && WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.errors = ReadFileBytes(folder / "stderr.txt");
    return result;
}

// Lays out the extras beside script.rc, so that the script can include them or name them as icons
// by bare file name. Failed writes are reported with EXPECT because gtest's ASSERT macros return
// without a value, which a function returning a RunResult can't do.
RunResult CompileScript(const TempFolder& folder, const std::string& script, const std::vector<ExtraFile>& extras = {},
                        std::vector<std::string> args = {})
{
    for (const ExtraFile& extra : extras)
        EXPECT_TRUE(WriteFileBytes(folder / extra.name, extra.contents));
    EXPECT_TRUE(WriteFileBytes(folder / "script.rc", script));
    // The caller's arguments go first and the script last; the output is out.cpp in the same
    // folder, where the tests look for it.
    args.insert(args.end(), {"-I", PARDOVEX_RC_INCLUDE_DIR, "-o", folder / "out.cpp", folder / "script.rc"});
    return RunCompiler(folder, args);
}

// A small but valid .ico: one 1 x 1 24-bit image.
std::string TinyIcon()
{
    // The directory header: reserved 0, type 1 (icon), one image. The lengths are given explicitly
    // here and below because a string built from a literal alone would end at its first zero byte.
    std::string ico("\0\0\1\0\1\0", 6);
    // 48 bytes: a 40-byte bitmap header of which only its own size, 0x28, is filled in, then 4
    // bytes for the single pixel's row padded to 32 bits and 4 for the mask's row, padded
    // likewise.
    const std::string image = std::string("\x28\0\0\0", 4) + std::string(36, '\0') + std::string(8, '\0');
    // The directory entry: 1 x 1, no palette, one plane, 0x18 = 24 bits per pixel.
    std::string entry("\1\1\0\0\1\0\x18\0", 8);
    // The image's size as a little-endian 32-bit number. Its 48 fits in the low byte, so the other
    // three are zero; an image over 255 bytes would need them too.
    entry += std::string(1, static_cast<char>(image.size())) + std::string(3, '\0');
    // The image's offset, 0x16 = 22: 6 bytes of header and 16 of this entry. The whole icon is 70
    // bytes, so the IconImageOutsideFile case, cut to 30, keeps a complete directory that points
    // past the end.
    entry += std::string("\x16\0\0\0", 4);
    return ico + entry + image;
}

// One faulty script and the error it must give. The last two members have defaults, so a case that
// needs no other file and fails in the script itself lists only the first four.
struct MalformedCase {
    const char* name;
    std::string script;
    // Counted from 1 within the file named below, which for an error in an included file is that
    // file and not the script.
    int line;
    const char* message; // a part of what the error says
    std::vector<ExtraFile> extras = {};
    const char* file = "script.rc";
};

const std::string kDialogHead = "1 DIALOGEX 0, 0, 100, 50\nBEGIN\n";

std::vector<MalformedCase> MalformedCases()
{
    // 300 levels of parentheses, which must end in an ordinary error rather than exhaust the
    // compiler's stack.
    std::string deepParentheses =
        "1 DIALOGEX 0, 0, " + std::string(300, '(') + "1" + std::string(300, ')') + ", 1\nBEGIN\nEND\n";
    return {
        // Lexing
        {"UnclosedString", "STRINGTABLE\nBEGIN\n  1 \"abc\nEND\n", 3, "string is not closed"},
        {"StrayCharacter", "STRINGTABLE\nBEGIN\n  1 \"a\" @\nEND\n", 3, "unexpected character '@'"},
        {"ControlByte", "STRINGTABLE\n\x01\n", 2, "unexpected character byte 0x01"},
        {"InvalidNumber", kDialogHead + "  PUSHBUTTON \"OK\",1,0x1G,0,10,10\nEND\n", 3, "invalid number '0x1G'"},
        {"NumberTooLarge", "STRINGTABLE\nBEGIN\n  99999999999 \"a\"\nEND\n", 3, "does not fit in 32 bits"},
        {"HexNumberTooLarge", "STRINGTABLE\nBEGIN\n  0x100000000 \"a\"\nEND\n", 3, "does not fit in 32 bits"},
        {"HexEscapeWithoutDigits", "STRINGTABLE\nBEGIN\n  1 \"a\\xg\"\nEND\n", 3, "'\\x' needs hexadecimal digits"},
        {"NotUtf8", "STRINGTABLE\nBEGIN\n  1 \"Vers\xE3o\"\nEND\n", 3, "not valid UTF-8"},
        // The C preprocessor's errors, and lines counted through its line markers
        {"MissingInclude", "// header\n#include \"nothere.h\"\n", 2, "nothere.h: No such file or directory"},
        {"IfNotClosedInHeader", "#include \"sub.h\"\n", 2, "unterminated #if", {{"sub.h", "\n#if 1\n"}}, "sub.h"},
        {"LineAfterLongHeader",
         "#include \"ids.h\"\n" + std::string(12, '\n') + "1 DIALOGEX 0, 0, WIDTH, -1\nBEGIN\nEND\n",
         14,
         "height -1 is outside",
         {{"ids.h", "#define WIDTH 10\n" + std::string(20, '\n')}}},
        {"ErrorInIncludedScript",
         "#include \"back\\slash part.rc\"\n",
         3,
         "'IDD_NOWHERE' is not defined",
         {{"back\\slash part.rc", "\n\nIDD_NOWHERE DIALOGEX 0, 0, 1, 1\n"}},
         "back\\slash part.rc"},
        {"CodePageNotUtf8", "#pragma code_page(1252)\n", 1, "scripts are UTF-8"},
        {"CodePageMalformed", "\n#pragma code_page 65001\n", 2, "expected '#pragma code_page(65001)'"},
        // Resource statements
        {"UndefinedId", "\nIDD_MISSING DIALOGEX 0, 0, 100, 50\nBEGIN\nEND\n", 2, "'IDD_MISSING' is not defined"},
        {"NamedResource", "\"MAIN\" DIALOGEX 0, 0, 100, 50\nBEGIN\nEND\n", 1, "named by number"},
        {"ResourceIdOutOfRange", "70000 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", 1, "outside 1..65535"},
        {"UnknownResourceType", "1 WIDGET \"x\"\n", 1, "expected a resource type"},
        {"UnsupportedResourceType", "1 MENU\nBEGIN\nEND\n", 1, "resources of type MENU are not supported"},
        {"EndOutsideResource", kDialogHead + "END\nEND\n", 4, "unexpected 'END' outside a resource"},
        {"UnknownStyle", "1 DIALOGEX 0, 0, 100, 50\nSTYLE WS_POPUP |\n  WS_BOGUS\nBEGIN\nEND\n", 3,
         "'WS_BOGUS' is not a style"},
        {"DivisionByZero", "1 DIALOGEX 0, 0, 100, 50\nSTYLE 1 / 0\nBEGIN\nEND\n", 2, "division by zero"},
        {"NestedTooDeeply", deepParentheses, 1, "nested too deeply"},
        {"DialogOptionUnknown", "1 DIALOGEX 0, 0, 100, 50\nCOLOUR 3\nBEGIN\nEND\n", 2,
         "expected BEGIN or a dialog option"},
        {"DialogWithMenu", "1 DIALOGEX 0, 0, 100, 50\nMENU 5\nBEGIN\nEND\n", 2, "dialogs with a MENU"},
        {"DialogNotClosed", "\n" + kDialogHead + "  LTEXT \"a\",-1,0,0,10,10\n", 2, "dialog 1 is not closed"},
        {"NegativeWidth", "1 DIALOGEX 0, 0, -5, 50\nBEGIN\nEND\n", 1, "width -5 is outside 0..32767"},
        {"MissingComma", kDialogHead + "  PUSHBUTTON \"OK\" 1,0,0,10,10\nEND\n", 3, "expected ','"},
        {"TextMissing", kDialogHead + "  LTEXT -1,0,0,10,10\nEND\n", 3, "LTEXT's text in quotes"},
        {"UnknownControl", kDialogHead + "  BUTTON \"OK\",1,0,0,10,10\nEND\n", 3, "expected a control"},
        {"UnsupportedControl", kDialogHead + "  CHECKBOX \"On\",1,0,0,10,10\nEND\n", 3,
         "CHECKBOX controls are not supported"},
        {"ListBoxWithText", kDialogHead + "  LISTBOX \"Campos\",1,0,0,10,10\nEND\n", 3, "LISTBOX takes no text"},
        {"UnknownWindowClass", kDialogHead + "  CONTROL \"\",1,\"SysListView32\",0,0,0,10,10\nEND\n", 3,
         "window class \"SysListView32\""},
        {"DuplicateControlId", kDialogHead + "  EDITTEXT 7,0,0,10,10\n  EDITTEXT 7,0,20,10,10\nEND\n", 4,
         "control id 7 is used twice in dialog 1"},
        {"IconControlWithoutIcon", kDialogHead + "  ICON 9,-1,0,0\nEND\n", 3, "icon 9 is not defined"},
        {"DuplicateDialog", kDialogHead + "END\n" + kDialogHead + "END\n", 4, "dialog 1 is defined twice"},
        {"DuplicateString", "STRINGTABLE\nBEGIN\n  5 \"a\"\nEND\nSTRINGTABLE\nBEGIN\n  5 \"b\"\nEND\n", 7,
         "string 5 is defined twice"},
        {"StringTableWithoutBegin", "STRINGTABLE\n  1 \"a\"\nEND\n", 2, "expected BEGIN after STRINGTABLE"},
        {"StringWithoutText", "STRINGTABLE\nBEGIN\n  1\nEND\n", 3, "the text of string 1"},
        // Icons
        {"IconFileMissing", "\n1 ICON \"nothere.ico\"\n", 2, "cannot read icon file 'nothere.ico'"},
        {"IconFileNotAnIcon", "1 ICON \"text.ico\"\n", 1, "is not an icon file", {{"text.ico", "hello, world\n"}}},
        {"IconImageOutsideFile",
         "1 ICON \"cut.ico\"\n",
         1,
         "outside the file",
         {{"cut.ico", TinyIcon().substr(0, 30)}}},
        {"DuplicateIcon",
         "1 ICON \"a.ico\"\n1 ICON \"a.ico\"\n",
         2,
         "icon 1 is defined twice",
         {{"a.ico", TinyIcon()}}},
        // Version record
        {"VersionFieldUnknown", "1 VERSIONINFO\n FILEVERSION 1,0\n FILEDATE 3\nBEGIN\nEND\n", 3,
         "expected BEGIN or a VERSIONINFO field"},
        {"VersionPartTooLarge", "1 VERSIONINFO\n FILEVERSION 1,70000\nBEGIN\nEND\n", 2, "outside 0..65535"},
        {"VersionTableName", "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"0409\"\n", 5,
         "8 hexadecimal digits"},
        {"VersionNotClosed", "\n1 VERSIONINFO\nBEGIN\n BLOCK \"VarFileInfo\"\n BEGIN\n", 2,
         "the VERSIONINFO is not closed"},
        {"VersionTranslationMismatch",
         "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904B0\"\n  BEGIN\n  END\n END\n"
         " BLOCK \"VarFileInfo\"\n BEGIN\n  VALUE \"Translation\", 0x416, 1200\n END\nEND\n",
         1, "Translation value does not list"},
        {"SecondVersionInfo", "1 VERSIONINFO\nBEGIN\nEND\n2 VERSIONINFO\nBEGIN\nEND\n", 4, "a second VERSIONINFO"},
    };
}

class MalformedScript : public testing::TestWithParam<MalformedCase> {};

} // namespace

TEST_P(MalformedScript, FailsWithFileAndLine)
{
    const MalformedCase& bad = GetParam();
    TempFolder folder;
    // An output already in place makes the last check below mean something: the failing run has to
    // remove it, not merely refrain from writing one.
    ASSERT_TRUE(WriteFileBytes(folder / "out.cpp", "// stale output of an earlier run\n"));
    const RunResult result = CompileScript(folder, bad.script, bad.extras);
    ASSERT_TRUE(result.exited) << "the compiler crashed";
    EXPECT_EQ(result.status, 1);
    // The file is expected with its folder, as the script's path was given on the command line,
    // also when the error lies in an included file.
    const std::string prefix = (folder / bad.file) + ":" + std::to_string(bad.line) + ": error: ";
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. It also rules out empty output, which the newline check further down would let
    // through.
    EXPECT_EQ(result.errors.rfind(prefix, 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find(bad.message), std::string::npos) << result.errors;
    // One line: no follow-on errors, and nothing from a sanitizer.
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    EXPECT_FALSE(FileExists(folder / "out.cpp")) << "a failed run must not leave an output the build could use";
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Compiler, MalformedScript, testing::ValuesIn(MalformedCases()),
                         [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(Compiler, ProjectScriptCompilesAndListsWhatItRead)
{
    TempFolder folder;
    // The project's own script, compiled with a depfile asked for through -MF.
    const RunResult result = RunCompiler(folder, {"-I", PARDOVEX_RC_INCLUDE_DIR, "-MF", folder / "out.d", "-o",
                                                  folder / "out.cpp", std::string(PARDOVEX_RES_DIR) + "/Pardovex.rc"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    const std::string source = ReadFileBytes(folder / "out.cpp");
    EXPECT_NE(source.find("const ResourceModule& GetResourceModule()"), std::string::npos);
    EXPECT_EQ(source.find(PARDOVEX_RES_DIR), std::string::npos) << "no build paths in the generated source";
    // Accents are written as escapes, so the source is ASCII whatever the compiler's charset.
    for (const char c : source)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);

    const std::string deps = ReadFileBytes(folder / "out.d");
    // The depfile must open with the output as its target, escaped as make expects.
    EXPECT_EQ(deps.rfind(DepfilePath(folder / "out.cpp") + ":", 0), 0u) << deps;
    // Files reached through the script count as well as the script itself: a build that follows
    // the depfile reruns the compiler when the header or the icon changes.
    for (const char* file : {"/Pardovex.rc", "/resource.h", "/Pardovex.ico"})
        EXPECT_NE(deps.find(DepfilePath(std::string(PARDOVEX_RES_DIR) + file)), std::string::npos) << file << "\n"
                                                                                                   << deps;
    EXPECT_NE(deps.find(DepfilePath(std::string(PARDOVEX_RC_INCLUDE_DIR) + "/StandardIds.h")), std::string::npos)
        << deps;
}

TEST(Compiler, WindowsLineEndingsAndByteOrderMarkReadTheSame)
{
    TempFolder folder;
    const std::string original = std::string(PARDOVEX_RES_DIR) + "/Pardovex.rc";
    ASSERT_EQ(RunCompiler(folder, {"-I", PARDOVEX_RC_INCLUDE_DIR, "-o", folder / "unix.cpp", original}).status, 0);

    // The UTF-8 byte order mark; the loop then puts a carriage return before each line feed.
    std::string windows = "\xEF\xBB\xBF";
    for (const char c : ReadFileBytes(original))
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    TempFolder copy;
    ASSERT_TRUE(WriteFileBytes(copy / "Pardovex.rc", windows));
    // The copy sits alone in its folder, so the resource directory is added to the search path for
    // the files the script names.
    const RunResult result = RunCompiler(folder, {"-I", PARDOVEX_RC_INCLUDE_DIR, "-I", PARDOVEX_RES_DIR, "-o",
                                                  folder / "windows.cpp", copy / "Pardovex.rc"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(ReadFileBytes(folder / "windows.cpp"), ReadFileBytes(folder / "unix.cpp"));
}

TEST(Compiler, EmptyScriptGivesAnEmptyModule)
{
    TempFolder folder;
    // A script with only a comment is valid and still produces a source file, with a null table
    // and a count of zero.
    const RunResult result = CompileScript(folder, "// nothing yet\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::string source = ReadFileBytes(folder / "out.cpp");
    EXPECT_NE(source.find(".dialogs = nullptr, .dialogCount = 0"), std::string::npos) << source;
}

// Only the script's own text is lexed: other tools' pragmas and the code of a header the
// program shares hold what the lexer would refuse.
TEST(Compiler, OtherPragmasAndHeaderCodeArePassedOver)
{
    TempFolder folder;
    // The '@' and the digit separator in ids.h would be errors in a script, yet its ID_TEXT must
    // still reach the string table, as the id 7 checked below shows.
    const RunResult result =
        CompileScript(folder,
                      "#pragma code_page(65001)\n#pragma warning(push: 3) @\n#ident \"v1\"\n#include \"ids.h\"\n"
                      "STRINGTABLE\nBEGIN\n  ID_TEXT \"a\"\nEND\n",
                      {{"ids.h", "#define ID_TEXT 7\nstruct Mark { char at = '@'; int big = 1'000; };\n"}});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(ReadFileBytes(folder / "out.cpp").find("{.id = 7, .text = \"a\"}"), std::string::npos);
}

TEST(Compiler, CommandLineDefinitionsReachTheScript)
{
    // Nothing but directives: with both macros defined it comes down to an empty script, which
    // compiles, and otherwise an #error stops it.
    const std::string script = "#ifndef FLAG\n#error FLAG is missing\n#endif\n"
                               "#if LEVEL != 3\n#error LEVEL is not 3\n#endif\n";
    {
        TempFolder folder;
        // Both spellings of the option are tried, the name as a separate argument and joined to
        // -D.
        const RunResult result = CompileScript(folder, script, {}, {"-D", "FLAG", "-DLEVEL=3"});
        EXPECT_EQ(result.status, 0) << result.errors;
    }
    {
        TempFolder folder;
        const RunResult result = CompileScript(folder, script, {}, {"-DLEVEL=3"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.errors.find("script.rc:2: error: #error FLAG is missing"), std::string::npos) << result.errors;
    }
}

TEST(Compiler, BadCommandLinesAndMissingScripts)
{
    TempFolder folder;
    // script.rc is never written in this folder. An unreadable script gives status 1, so the 2
    // here shows that the command line is refused before the script is opened.
    const RunResult noOutput = RunCompiler(folder, {folder / "script.rc"});
    EXPECT_EQ(noOutput.status, 2);
    EXPECT_NE(noOutput.errors.find("usage: pardovex-rc"), std::string::npos);

    const RunResult unknownFlag = RunCompiler(folder, {"-x", "-o", folder / "out.cpp", folder / "script.rc"});
    EXPECT_EQ(unknownFlag.status, 2);

    const RunResult missing = RunCompiler(folder, {"-o", folder / "out.cpp", folder / "absent.rc"});
    EXPECT_EQ(missing.status, 1);
    // The whole text is compared: with no line to point at, the message has the file's name alone
    // before "error:".
    EXPECT_EQ(missing.errors, (folder / "absent.rc") + ": error: cannot read this file\n");
    EXPECT_FALSE(FileExists(folder / "out.cpp"));
}
