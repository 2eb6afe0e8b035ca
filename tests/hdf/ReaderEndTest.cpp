// The granule reader ends with the job: the batch converter signalled while its reader blocks
// leaves no reader behind, nor any file.
#include "TestFiles.h"
#include "TestGranule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Bounded only so that a broken build ends before the test runner's own limit.
constexpr auto kPatience = std::chrono::seconds(60);

bool ReaderGone(pid_t reader)
{
    std::ifstream stat("/proc/" + std::to_string(reader) + "/stat");
    std::string pid, name, state;
    // A zombie has ended: only its parent, now init, has yet to reap it.
    return !(stat >> pid >> name >> state) || state == "Z";
}

template <typename Condition> bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(GranuleReader, EndsWithTheBatchSignalledWhileItBlocks)
{
    TempFolder folder;
    // The batch converter beside a reader that blocks: it runs the reader beside itself.
    const fs::path bin = folder / "bin", work = folder / "trabalho com espaço";
    fs::create_directory(bin);
    fs::create_directory(work);
    fs::copy_file(PARDOVEX_BATCH, bin / "pardovex-batch");
    fs::copy_file(PARDOVEX_BLOCKING_READER, bin / "pardovex-hdf-reader");
    const fs::path granule = work / "g.hdf";
    ASSERT_TRUE(WriteTestGranule(granule.string(), VegetationGranule(30, 20)));

    const pid_t batch = fork();
    ASSERT_GE(batch, 0);
    if (batch == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        if (chdir(work.c_str()) == 0)
            execl((bin / "pardovex-batch").c_str(), "pardovex-batch", "g.hdf", static_cast<char*>(nullptr));
        _exit(127);
    }
    const fs::path readerFile = granule.string() + ".reader";
    const bool started = WaitFor([&] { return fs::exists(readerFile) && fs::file_size(readerFile) > 0; });
    pid_t reader = -1;
    if (started)
        std::ifstream(readerFile) >> reader;
    kill(batch, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(batch, &status, 0), batch);
    ASSERT_TRUE(started) << "the reader never started";
    ASSERT_GT(reader, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(WaitFor([&] { return ReaderGone(reader); })) << "the reader outlived the batch";
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(work))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"g.hdf", "g.hdf.reader"}));
}

} // namespace
