// pardovex-batch as a script would run it: exit status, what it prints, what it writes.
#include "SampleMapping.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

RunResult RunBatch(const TempFolder& folder, std::vector<std::string> args)
{
    RunResult result;
    const std::string outPath = folder / "stdout.txt", errPath = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), PARDOVEX_BATCH);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, PARDOVEX_BATCH, &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadFileBytes(outPath);
    result.err = ReadFileBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

std::vector<std::uint8_t> Mapped(MappingRule rule, const TestImage& image)
{
    std::vector<std::uint8_t> mapped;
    for (std::int16_t s : SamplesOf(image))
        mapped.push_back(MapSample(rule, s));
    return mapped;
}

TestImage SmallImage()
{
    TestImage image;
    image.width = 40;
    image.height = 30;
    for (int i = 0; i < 1200; ++i)
        image.samples.push_back(static_cast<std::int16_t>(i * 53 - 30000));
    return image;
}

TEST(Batch, ConvertsOneFileAndCompletesTheOutputName)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "MOD13Q1_NDVI.tif", SmallImage()));
    RunResult run = RunBatch(folder, {folder / "MOD13Q1_NDVI.tif", folder / "saida"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, folder / "MOD13Q1_NDVI.tif" + " -> " + folder / "saida.tif" + "\n");
    EXPECT_EQ(ReadTiff(folder / "saida.tif").samples8, Mapped(MappingRule::Index, SmallImage()));
}

TEST(Batch, ConvertsManyIntoAFolderAndReportsEachFailure)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "saida").c_str(), 0755), 0);
    ASSERT_TRUE(WriteTestTiff(folder / "a_QC.tif", SmallImage()));
    ASSERT_TRUE(WriteTestTiff(folder / "b.tif", SmallImage()));
    ASSERT_TRUE(WriteFileBytes(folder / "quebrado.tif", "não é TIFF"));

    RunResult run = RunBatch(folder, {"-q", "-j", "2", "-o", folder / "saida", folder / "a_QC.tif", folder / "quebrado.tif",
                                      folder / "ausente.tif", folder / "b.tif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(folder / "quebrado.tif" + ": Erro no arquivo\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(folder / "ausente.tif" + ": Erro no arquivo\n"), std::string::npos) << run.err;
    EXPECT_EQ(ListFolder(folder / "saida"), (std::vector<std::string>{"a_QC.tif", "b.tif"}));
    EXPECT_EQ(ReadTiff(folder / "saida/a_QC.tif").samples8, Mapped(MappingRule::Quality, SmallImage()));
    EXPECT_EQ(ReadTiff(folder / "saida/b.tif").samples8, Mapped(MappingRule::Default, SmallImage()));
}

TEST(Batch, RuleOptionOverridesThePathLetters)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "MOD13Q1_NDVI.tif", SmallImage()));
    for (auto [option, rule] : {std::pair{"--rule=quality", MappingRule::Quality}, std::pair{"--rule=default", MappingRule::Default},
                                std::pair{"--rule=auto", MappingRule::Index}}) {
        RunResult run = RunBatch(folder, {option, folder / "MOD13Q1_NDVI.tif", folder / "out.tif"});
        EXPECT_EQ(run.status, 0) << option << run.err;
        EXPECT_EQ(ReadTiff(folder / "out.tif").samples8, Mapped(rule, SmallImage())) << option;
    }
}

TEST(Batch, TwoInputsOfTheSameNameAreNotWrittenOverEachOther)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "um").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder / "dois").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder / "saida").c_str(), 0755), 0);
    ASSERT_TRUE(WriteTestTiff(folder / "um/banda.tif", SmallImage()));
    ASSERT_TRUE(WriteTestTiff(folder / "dois/banda.tif", SmallImage()));
    RunResult run = RunBatch(folder, {"-j1", "-o", folder / "saida", folder / "um/banda.tif", folder / "dois/banda.tif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(folder / "dois/banda.tif" + ": "), std::string::npos) << run.err;
    EXPECT_EQ(ListFolder(folder / "saida"), (std::vector<std::string>{"banda.tif"}));
}

TEST(Batch, UsageErrorsExitWithTwoAndSayWhy)
{
    TempFolder folder;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"so_um.tif"}, {"a.tif", "b.tif", "c.tif"}, {"--rule=ndvi", "a.tif", "b.tif"}, {"-j", "0", "a.tif", "b.tif"},
             {"--inexistente", "a.tif", "b.tif"}, {"-o"}, {"-o", folder.Path()}}) {
        RunResult run = RunBatch(folder, args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("pardovex-batch: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

TEST(Batch, HelpAndVersion)
{
    TempFolder folder;
    RunResult help = RunBatch(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Uso: pardovex-batch", 0), 0u) << help.out;
    RunResult version = RunBatch(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pardovex-batch 1.0.0.1", 0), 0u) << version.out;
}

} // namespace
