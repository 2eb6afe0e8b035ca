// The conversion's file handling on Windows, run under Wine: UTF-8 paths with letters beyond
// ASCII, backslashes and case-blind names, the commit over an earlier output, and nothing left
// behind on a failure; the batch's list of inputs opened by its name.
#include "Console.h"
#include "InputList.h"
#include "PathText.h"
#include "TestFiles.h"
#include "files/FileIdentity.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using namespace pardovex;

namespace {

namespace fs = std::filesystem;

class FileEdge : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        // Written under an ASCII name, as the test writer opens by the ANSI name.
        ASSERT_TRUE(WriteTestTiff(folder.Path() + "/input.tif", TestImage{}));
    }
    // A path in the test's folder, written with backslashes as a Windows user types it.
    std::string Native(const std::string& name) const
    {
        std::string path = folder.Path() + "\\" + name;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }
    bool NoTemporaryLeft() const
    {
        for (const std::string& name : ListFolder(folder.Path()))
            if (name.find(".pardovex-tmp-") != std::string::npos)
                return false;
        return true;
    }

    TempFolder folder;
};

TEST_F(FileEdge, ConvertsBetweenNamesBeyondAscii)
{
    const std::string input = Native("água_e_ção.tif");
    fs::rename(folder.Path() + "/input.tif", PathFromUtf8(input));
    ConvertResult result = Convert(PathFromUtf8(input), CompleteOutputPath(PathFromUtf8(Native("saída"))));
    ASSERT_TRUE(result.Ok()) << StatusMessage(result.status);
    EXPECT_EQ(Utf8Path(result.output), Native("saída.tif"));
    EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(Native("saída.tif"))));
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(FileEdge, ReplacesAnEarlierOutput)
{
    ASSERT_TRUE(WriteFileBytes(folder.Path() + "/out.tif", "not a TIFF"));
    ConvertResult result = Convert(PathFromUtf8(Native("input.tif")), PathFromUtf8(Native("out.tif")));
    ASSERT_TRUE(result.Ok()) << StatusMessage(result.status);
    EXPECT_EQ(ReadTiff(folder.Path() + "/out.tif").width, 4u);
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(FileEdge, TheInputByAnotherSpellingIsRefused)
{
    const std::string before = ReadFileBytes(folder.Path() + "/input.tif");
    for (const std::string& output : {Native("INPUT.TIF"), folder.Path() + "/Input.tif"}) {
        ConvertResult result = Convert(PathFromUtf8(Native("input.tif")), PathFromUtf8(output));
        EXPECT_EQ(result.status, ConvertStatus::OutputIsInput) << output;
    }
    EXPECT_EQ(ReadFileBytes(folder.Path() + "/input.tif"), before);
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(FileEdge, AReadOnlyOutputIsLeftAsItWas)
{
    ASSERT_TRUE(WriteFileBytes(folder.Path() + "/kept.tif", "earlier"));
    fs::permissions(folder.Path() + "/kept.tif",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ConvertResult result = Convert(PathFromUtf8(Native("input.tif")), PathFromUtf8(Native("kept.tif")));
    EXPECT_EQ(result.status, ConvertStatus::CreateOutputFailed);
    EXPECT_EQ(ReadFileBytes(folder.Path() + "/kept.tif"), "earlier");
    EXPECT_TRUE(NoTemporaryLeft());
    fs::permissions(folder.Path() + "/kept.tif", fs::perms::owner_all);
}

TEST_F(FileEdge, AFailedInputLeavesNothing)
{
    ASSERT_TRUE(WriteFileBytes(folder.Path() + "/text.tif", "not a TIFF at all"));
    ConvertResult result = Convert(PathFromUtf8(Native("text.tif")), PathFromUtf8(Native("out.tif")));
    EXPECT_EQ(result.status, ConvertStatus::OpenInputFailed);
    EXPECT_FALSE(FileExists(folder.Path() + "/out.tif"));
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(FileEdge, IdentityByVolumeAndFileIndex)
{
    EXPECT_EQ(KeyOf(PathFromUtf8(Native("input.tif"))), KeyOf(PathFromUtf8(folder.Path() + "/INPUT.tif")));
    EXPECT_TRUE(KeyOf(PathFromUtf8(Native("input.tif"))).exists);
    ASSERT_TRUE(WriteFileBytes(folder.Path() + "/other.tif", "x"));
    EXPECT_NE(KeyOf(PathFromUtf8(Native("input.tif"))), KeyOf(PathFromUtf8(Native("other.tif"))));
    // Files not there yet compare by their full names, whatever the case.
    EXPECT_EQ(KeyOf(PathFromUtf8(Native("new.tif"))), KeyOf(PathFromUtf8(folder.Path() + "/NEW.TIF")));
}

// Bytes that are not UTF-8, as in a list of inputs saved in the ANSI code page, name a file
// that is not there rather than end the program.
TEST_F(FileEdge, BytesThatAreNotUtf8NameAFileThatIsNotThere)
{
    EXPECT_EQ(Utf8Path(PathFromUtf8("x\xE1.tif")), "x\xEF\xBF\xBD.tif");
    ConvertResult result = Convert(PathFromUtf8(Native("x\xE1.tif")), PathFromUtf8(Native("out.tif")));
    EXPECT_EQ(result.status, ConvertStatus::OpenInputFailed);
    EXPECT_FALSE(FileExists(folder.Path() + "/out.tif"));
    EXPECT_TRUE(NoTemporaryLeft());
}

// The list of inputs opens by its UTF-8 name; a folder in its place is said to be one.
TEST_F(FileEdge, TheListOfInputsOpensByItsName)
{
    ASSERT_TRUE(WriteFileBytes(folder.Path() + "/list.txt", "a.tif\n\nb\xC3\xA9.tif\n"));
    fs::rename(folder.Path() + "/list.txt", PathFromUtf8(Native("lista_ção.txt")));
    std::vector<std::string> paths;
    std::string error;
    EXPECT_TRUE(ReadInputList(Native("lista_ção.txt"), false, paths, error)) << error;
    EXPECT_EQ(paths, (std::vector<std::string>{"a.tif", "b\xC3\xA9.tif"}));

    fs::create_directory(PathFromUtf8(Native("pasta")));
    EXPECT_FALSE(ReadInputList(Native("pasta"), false, paths, error));
    EXPECT_EQ(error, "não foi possível ler a lista de entradas " + Native("pasta") + ": " + SystemErrorText(EISDIR));
}

TEST(OutputNames, CompletedByTheLettersOfNativePaths)
{
    EXPECT_EQ(Utf8Path(CompleteOutputPath(PathFromUtf8("C:\\dados\\saida"))), "C:\\dados\\saida.tif");
    EXPECT_EQ(Utf8Path(CompleteOutputPath(PathFromUtf8("D:\\TIFFS\\saida"))), "D:\\TIFFS\\saida");
    EXPECT_EQ(Utf8Path(CompleteOutputPath(PathFromUtf8("C:\\dados\\saída"))), "C:\\dados\\saída.tif");
}

} // namespace
