// How the finished output takes its place: as a direct write would, but only once complete.
#include "TestFiles.h"
#include "pardovex/Conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using pardovex::ConvertStatus;

namespace {

// These tests run whole conversions and then look at what stands at the output path: its mode, the
// link leading to it, its name, or the untouched old file after a refusal. This helper reduces a
// conversion to its status, which is all they need from the call. The refusal test runs its
// conversions in a forked child and gets the findings back as an exit code, while the parent makes
// the assertions.
ConvertStatus Convert(const std::string& input, const std::string& output)
{
    return pardovex::Convert(input, output).status;
}

// The mask drops the file type and keeps the permission bits: 0100640 becomes 0640. stat follows
// links, and a missing file gives 0, which matches no mode expected here.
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
    // 0640 differs from the 0644 a new file would get under the common umask 022, so a mode that
    // was not carried over shows.
    ASSERT_EQ(chmod((folder / "saida.tif").c_str(), 0640), 0);

    ASSERT_EQ(Convert(folder / "banda.tif", folder / "saida.tif"), ConvertStatus::Ok);
    EXPECT_TRUE(ReadTiff(folder / "saida.tif").opened);
    EXPECT_EQ(ModeOf(folder / "saida.tif"), 0640u);
}

TEST(Output, NewFileGetsTheUsualPermissions)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    // The umask belongs to the whole process, so it is put back before the first ASSERT can leave
    // the test. With 022, a file created as 0666 ends as 0644.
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
    // Both targets are relative, so they resolve from the link's own folder and not from the
    // working directory.
    std::filesystem::create_symlink("alvo/real.tif", folder / "link.tif");
    std::filesystem::create_symlink("alvo/novo.tif", folder / "pendente.tif");

    ASSERT_EQ(Convert(folder / "banda.tif", folder / "link.tif"), ConvertStatus::Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.tif"));
    EXPECT_TRUE(ReadTiff(folder / "alvo/real.tif").opened);

    ASSERT_EQ(Convert(folder / "banda.tif", folder / "pendente.tif"), ConvertStatus::Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "pendente.tif"));
    EXPECT_TRUE(ReadTiff(folder / "alvo/novo.tif").opened);
    // The exact list also fails if the conversion leaves any other file beside the targets.
    EXPECT_EQ(ListFolder(folder / "alvo"), (std::vector<std::string>{"novo.tif", "real.tif"}));
}

TEST(Output, LongNamesWithinTheSystemLimitWork)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    // A temporary name made by adding just two characters to this one would be 256 bytes, and
    // creating it would fail.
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
    // The last name holds the bytes ff and fe, which never occur in UTF-8, so a path that goes
    // through a text conversion would break.
    for (std::string name : {"com espaço e 'aspas' \"duplas\".tif", "linha\nnova.tif", "bytes_\xff\xfe_.tif"}) {
        ASSERT_EQ(Convert(folder / "banda.tif", folder / name), ConvertStatus::Ok) << name;
        EXPECT_TRUE(ReadTiff(folder / name).opened) << name;
    }
}

// Runs check in a child process without the capabilities that let root past file
// permissions, so that refusals are tested whoever runs the tests (CI runs as root). The
// result is check's, or 100 and up when the child could not drop them or died.
int WithoutOverrideRights(const std::function<int()>& check)
{
    // The rights are dropped in a child because the test process would otherwise lose them for the
    // tests that follow.
    const pid_t child = fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0)
            _exit(100);
        // From the permitted set too: access() checks root against it.
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            // The sets are split into 32-bit words: capability / 32 picks the word and the
            // remainder the bit. CAP_FOWNER is 3, so it clears bit 3 of word 0.
            const std::uint32_t bit = ~(1u << (capability % 32));
            data[capability / 32].effective &= bit;
            data[capability / 32].permitted &= bit;
            data[capability / 32].inheritable &= bit;
        }
        if (syscall(SYS_capset, &header, data) != 0)
            _exit(101);
        // _exit leaves without running exit handlers or flushing output buffers inherited from the
        // parent. Only the low 8 bits arrive, and check must stay below 100 to be told apart from
        // the failure codes.
        _exit(check());
    }
    int status = 0;
    // The failed fork is tested first, since waitpid with -1 would wait for any child.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 102;
    return WEXITSTATUS(status);
}

TEST(Output, RefusesWhatTheUserMayNotWrite)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "banda.tif", TestImage{}));
    ASSERT_TRUE(WriteFileBytes(folder / "protegido.tif", "old"));
    // The folder around this file stays writable, so the system would allow a rename over it; only
    // the file's own mode speaks against replacing it.
    ASSERT_EQ(chmod((folder / "protegido.tif").c_str(), 0444), 0);
    std::filesystem::create_directory(folder / "somente_leitura");
    ASSERT_EQ(chmod((folder / "somente_leitura").c_str(), 0555), 0);

    enum { kFileReplaced = 1, kFileChanged = 2, kFolderWritten = 4 };
    // An EXPECT failing in the child would be lost with its memory, so findings travel as bits, at
    // most 1 + 2 + 4 = 7.
    const int wrong = WithoutOverrideRights([&] {
        int result = 0;
        if (Convert(folder / "banda.tif", folder / "protegido.tif") != ConvertStatus::CreateOutputFailed)
            result |= kFileReplaced;
        if (ReadFileBytes(folder / "protegido.tif") != "old")
            result |= kFileChanged;
        if (Convert(folder / "banda.tif", folder / "somente_leitura/saida.tif") != ConvertStatus::CreateOutputFailed)
            result |= kFolderWritten;
        return result;
    });
    // This must stop the test: 100 has bit 4 set and would read as kFolderWritten below.
    ASSERT_LT(wrong, 100) << "the child could not drop its rights (" << wrong << ")";
    EXPECT_FALSE(wrong & kFileReplaced) << "a read-only output was not refused";
    EXPECT_FALSE(wrong & kFileChanged) << "a read-only output was changed";
    EXPECT_FALSE(wrong & kFolderWritten) << "an output in a read-only folder was not refused";
    EXPECT_EQ(ListFolder(folder / "somente_leitura"), std::vector<std::string>{});
}

} // namespace
