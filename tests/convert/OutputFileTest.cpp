// How the finished output takes its place: as a direct write would, but only once complete.
#include "ConvertFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the returned status and the files on disk are checked here; the progress control is just
// there to satisfy the call.
ConvertStatus Convert(const std::string& input, const std::string& output)
{
    CString path = output.c_str();
    CProgressCtrl progress;
    return RunConversion(input.c_str(), path, progress);
}

// The mask drops the file type bits and keeps the permission bits. A failed stat gives 0, which
// matches none of the modes the tests expect. As stat follows links, a link would report its
// target's mode.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(Output, ReplacesAnEarlierFileAndKeepsItsPermissions)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    ASSERT_TRUE(WriteFileBytes(folder / "saida.tif", "old"));
    // 0640 differs from the 0644 a new file gets under the common 022 mask, so losing the earlier
    // file's mode would show.
    ASSERT_EQ(chmod((folder / "saida.tif").c_str(), 0640), 0);

    ASSERT_EQ(Convert(folder / "banda.tif", folder / "saida.tif"), ConvertStatus::Ok);
    EXPECT_TRUE(ReadTiff(folder / "saida.tif").opened);
    EXPECT_EQ(ModeOf(folder / "saida.tif"), 0640u);
}

TEST(Output, NewFileGetsTheUsualPermissions)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    // The mask belongs to the whole process, so it is put back before the assertion, which may
    // leave the test early. With 022, the usual 0666 becomes 0644.
    mode_t mask = umask(022);
    ConvertStatus status = Convert(folder / "banda.tif", folder / "saida.tif");
    umask(mask);
    ASSERT_EQ(status, ConvertStatus::Ok);
    EXPECT_EQ(ModeOf(folder / "saida.tif"), 0644u);
}

// A link at the output path is kept; the file it points to is replaced, even when it does
// not exist yet.
TEST(Output, ThroughASymbolicLinkReplacesItsTarget)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "alvo");
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    ASSERT_TRUE(WriteFileBytes(folder / "alvo/real.tif", "old"));
    // Relative targets are resolved from the link's own folder, not from the working directory.
    std::filesystem::create_symlink("alvo/real.tif", folder / "link.tif");
    std::filesystem::create_symlink("alvo/novo.tif", folder / "pendente.tif");

    ASSERT_EQ(Convert(folder / "banda.tif", folder / "link.tif"), ConvertStatus::Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.tif"));
    EXPECT_TRUE(ReadTiff(folder / "alvo/real.tif").opened);

    ASSERT_EQ(Convert(folder / "banda.tif", folder / "pendente.tif"), ConvertStatus::Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "pendente.tif"));
    EXPECT_TRUE(ReadTiff(folder / "alvo/novo.tif").opened);
    // The exact list also shows that no temporary file stayed beside the targets.
    EXPECT_EQ(ListFolder(folder / "alvo"), (std::vector<std::string>{"novo.tif", "real.tif"}));
}

TEST(Output, LongNamesWithinTheSystemLimitWork)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    // A temporary name made by adding two or more bytes to this one would already pass the limit.
    std::string name = std::string(250, 'a') + ".tif"; // 254 bytes: the limit is 255
    ASSERT_EQ(Convert(folder / "banda.tif", folder / name), ConvertStatus::Ok);
    EXPECT_TRUE(ReadTiff(folder / name).opened);

    std::string tooLong = std::string(300, 'a') + ".tif";
    EXPECT_EQ(Convert(folder / "banda.tif", folder / tooLong), ConvertStatus::CreateOutputFailed);
}

TEST(Output, NamesWithUnusualCharactersWork)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    // The last name holds bytes that are not valid UTF-8, so a name must pass through without
    // being decoded.
    for (std::string name : {"com espaço e 'aspas' \"duplas\".tif", "linha\nnova.tif", "bytes_\xff\xfe_.tif"}) {
        ASSERT_EQ(Convert(folder / "banda.tif", folder / name), ConvertStatus::Ok) << name;
        EXPECT_TRUE(ReadTiff(folder / name).opened) << name;
    }
}

// Rights only hold for ordinary users; root may write anywhere.
TEST(Output, RefusesWhatTheUserMayNotWrite)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root bypasses file permissions";
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    ASSERT_TRUE(WriteFileBytes(folder / "protegido.tif", "old"));
    // Renaming over a file needs rights on its folder only, so a conversion that merely renamed
    // would succeed here. The refusal has to come from the file's own mode, as with a direct
    // write.
    chmod((folder / "protegido.tif").c_str(), 0444);
    EXPECT_EQ(Convert(folder / "banda.tif", folder / "protegido.tif"), ConvertStatus::CreateOutputFailed);
    EXPECT_EQ(ReadFileBytes(folder / "protegido.tif"), "old");

    std::filesystem::create_directory(folder / "somente_leitura");
    // The folder can be entered but takes no new file, and here there is no earlier output whose
    // mode could cause the refusal.
    chmod((folder / "somente_leitura").c_str(), 0555);
    EXPECT_EQ(Convert(folder / "banda.tif", folder / "somente_leitura/saida.tif"), ConvertStatus::CreateOutputFailed);
}

} // namespace
