// Every way the job can fail: the message the user is given, nothing left at the output path,
// no temporary file left behind, an earlier output untouched and the input unchanged.
#include "FailureCases.h"
#include "RecordingProgress.h"
#include "TestFiles.h"
#include "pardovex/Messages.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pardovex;

namespace {

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndWithAMessageAndLeaveNothingBehind)
{
    if (GetParam().fixture && !MissingFixture(GetParam().fixture).empty())
        GTEST_SKIP() << MissingFixture(GetParam().fixture);
    TempFolder folder;
    Paths paths = GetParam().setup(folder);
    const bool regular = IsRegularFile(paths.input);
    const std::string inputBefore = regular ? ReadFileBytes(paths.input) : "";
    const std::vector<std::string> filesBefore = ListFolder(folder.Path());

    RecordingProgress progress;
    ConvertOptions options;
    options.progress = &progress;
    ConvertStatus status = Convert(paths.input, paths.output, options).status;

    if (GetParam().expected) {
        EXPECT_EQ(status, *GetParam().expected);
    }
    EXPECT_NE(status, ConvertStatus::Ok);
    EXPECT_STRNE(StatusMessage(status), "");
    EXPECT_TRUE(progress.EndedAsBegun());
    EXPECT_EQ(regular ? ReadFileBytes(paths.input) : "", inputBefore);
    EXPECT_EQ(ListFolder(folder.Path()), filesBefore) << "a file was left or removed";
    if (paths.outputExisted) {
        EXPECT_EQ(ReadFileBytes(paths.output), kPrevious);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Failures, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Every failure shows its own text from the job's table, every text there is shown for some
// failure, and each is a Portuguese sentence: valid UTF-8, a capital first, no final stop.
TEST(Messages, ArePortuguese)
{
    EXPECT_STREQ(StatusMessage(ConvertStatus::Ok), "");
    std::set<std::string> shown;
    for (int s = static_cast<int>(ConvertStatus::Ok) + 1; s <= static_cast<int>(ConvertStatus::BitRangeInvalid);
         ++s) {
        const std::string text = StatusMessage(static_cast<ConvertStatus>(s));
        EXPECT_EQ(std::count(std::begin(messages::kAll), std::end(messages::kAll), text), 1) << s << ": " << text;
        shown.insert(text);
    }
    EXPECT_EQ(shown.size(), std::size(messages::kAll)) << "a text shown for two failures, or for none";
    for (const std::string text : messages::kAll) {
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[0]))) << text;
        EXPECT_NE(text.back(), '.') << text;
        for (std::size_t at = 0; at < text.size();) {
            const unsigned char lead = static_cast<unsigned char>(text[at]);
            const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 0;
            ASSERT_TRUE(length != 0 && at + length <= text.size()) << "not UTF-8: " << text;
            for (std::size_t k = 1; k < length; ++k)
                ASSERT_EQ(static_cast<unsigned char>(text[at + k]) >> 6, 2) << "not UTF-8: " << text;
            at += length;
        }
    }
}

// A full disk (here: a file-size limit, with its signal ignored so that writes fail) stops
// the job with the write message, and the earlier output survives.
TEST(FullDisk, StopsWithTheWriteMessage)
{
    TempFolder folder;
    Paths paths = WithInput(folder, Sized(1000, 1000));
    const std::vector<std::string> filesBefore = ListFolder(folder.Path());

    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ConvertStatus status = Convert(paths.input, paths.output).status;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(status, ConvertStatus::WriteFailed);
    EXPECT_EQ(ReadFileBytes(paths.output), kPrevious);
    EXPECT_EQ(ListFolder(folder.Path()), filesBefore);
}

// Another program shortening the input while it is read (rewriting it in place, as cp or a
// download does): the progress's tenth row cuts the file to half its size, well before the
// workers, which run at most a few strips ahead of the rows reported, reach its end. The job
// ends with the read message and leaves nothing, and the next job of the same process converts.
// Cuts the input in half at the tenth row reported, or with cutAtStart when the rows are
// announced, before any is read: the pipeline's workers read ahead of the rows reported by as
// much as the machine's load lets them, so only a cut before they start always finds rows unread.
class CuttingProgress : public RecordingProgress {
public:
    CuttingProgress(std::string path, bool cutAtStart) : m_path(std::move(path)), m_cutAtStart(cutAtStart) {}
    void Begin(std::uint32_t rows) override
    {
        if (m_cutAtStart)
            CutInHalf();
        RecordingProgress::Begin(rows);
    }
    void Row() override
    {
        if (!m_cutAtStart && ++m_rows == 10)
            CutInHalf();
        RecordingProgress::Row();
    }
    bool Cut() const { return m_cut; }

private:
    void CutInHalf()
    {
        struct stat info;
        m_cut = stat(m_path.c_str(), &info) == 0 && truncate(m_path.c_str(), info.st_size / 2) == 0;
    }

    std::string m_path;
    bool m_cutAtStart;
    int m_rows = 0;
    bool m_cut = false;
};

struct ShrinkCase {
    const char* name;
    TestImage image;
    bool rowByRow;
};

void PrintTo(const ShrinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShrinkingInput : public testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkingInput, IsAReadErrorAndTheNextJobConverts)
{
    TempFolder folder;
    Paths paths = WithInput(folder, GetParam().image);
    const std::vector<std::string> filesBefore = ListFolder(folder.Path());

    CuttingProgress progress(paths.input, !GetParam().rowByRow);
    ConvertOptions options;
    options.engine = GetParam().rowByRow ? Engine::RowLoop : Engine::Auto;
    options.progress = &progress;
    ConvertStatus status = Convert(paths.input, paths.output, options).status;

    ASSERT_TRUE(progress.Cut());
    EXPECT_EQ(status, ConvertStatus::ReadFailed);
    EXPECT_TRUE(progress.EndedAsBegun());
    EXPECT_EQ(ReadFileBytes(paths.output), kPrevious);
    EXPECT_EQ(ListFolder(folder.Path()), filesBefore) << "a file was left or removed";

    ASSERT_TRUE(WriteTestTiff(paths.input, GetParam().image));
    RecordingProgress again;
    options.progress = &again;
    EXPECT_EQ(Convert(paths.input, paths.output, options).status, ConvertStatus::Ok);
}

TestImage Large(std::uint16_t compression, std::optional<std::uint32_t> rowsPerStrip, bool tiled = false)
{
    // Above the size from which the default job spreads over the cores.
    TestImage image = Sized(2000, 4000);
    for (std::size_t k = 0; k < image.samples.size(); ++k)
        image.samples[k] = static_cast<std::int16_t>((k * 7919) % 20011);
    image.compression = compression;
    image.rowsPerStrip = rowsPerStrip;
    if (tiled) {
        image.tiled = true;
        image.tileWidth = image.tileLength = 256;
    }
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShrinkingInput,
    testing::Values(ShrinkCase{"uncompressed_strips", Large(COMPRESSION_NONE, 1), false},
                    ShrinkCase{"uncompressed_strips_row_by_row", Large(COMPRESSION_NONE, 1), true},
                    ShrinkCase{"deflate_strips", Large(COMPRESSION_ADOBE_DEFLATE, 8), false},
                    ShrinkCase{"deflate_strips_row_by_row", Large(COMPRESSION_ADOBE_DEFLATE, 8), true},
                    ShrinkCase{"lzw_tiles", Large(COMPRESSION_LZW, std::nullopt, true), false},
                    ShrinkCase{"lzw_tiles_row_by_row", Large(COMPRESSION_LZW, std::nullopt, true), true}),
    [](const testing::TestParamInfo<ShrinkCase>& info) { return std::string(info.param.name); });

// Asks the job to stop once it has reported a number of rows.
class StoppingProgress : public ConversionProgress {
public:
    explicit StoppingProgress(std::uint32_t stopAfter) : m_stopAfter(stopAfter) {}
    void Row() override { ++rows; }
    void End() override { ++ends; }
    bool StopRequested() override
    {
        if (rows >= m_stopAfter)
            askedAfterStop = true;
        return rows >= m_stopAfter;
    }
    std::uint32_t rows = 0;
    int ends = 0;
    bool askedAfterStop = false;

private:
    std::uint32_t m_stopAfter;
};

struct StopCase {
    const char* name;
    TestImage image;
    Engine engine;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoppedJob : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedJob, LeavesNothingAndTheEarlierOutputUntouched)
{
    for (std::uint32_t stopAfter : {0u, 1000u}) {
        TempFolder folder;
        Paths paths = WithInput(folder, GetParam().image);
        const std::vector<std::string> filesBefore = ListFolder(folder.Path());
        StoppingProgress progress(stopAfter);
        ConvertOptions options;
        options.engine = GetParam().engine;
        options.progress = &progress;
        ConvertResult result = Convert(paths.input, paths.output, options);

        EXPECT_EQ(result.status, ConvertStatus::Stopped) << stopAfter;
        EXPECT_TRUE(progress.askedAfterStop);
        // Stopped between pieces: at most the pieces already under way are reported.
        EXPECT_GE(progress.rows, stopAfter);
        EXPECT_LT(progress.rows, GetParam().image.height);
        EXPECT_EQ(progress.ends, 1);
        EXPECT_EQ(ReadFileBytes(paths.output), kPrevious);
        EXPECT_EQ(ListFolder(folder.Path()), filesBefore) << "a file was left or removed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StoppedJob,
    testing::Values(StopCase{"uncompressed_strips", Large(COMPRESSION_NONE, 1), Engine::Pipeline},
                    StopCase{"uncompressed_strips_row_by_row", Large(COMPRESSION_NONE, 1), Engine::RowLoop},
                    StopCase{"deflate_strips", Large(COMPRESSION_ADOBE_DEFLATE, 8), Engine::Pipeline},
                    StopCase{"lzw_tiles", Large(COMPRESSION_LZW, std::nullopt, true), Engine::Pipeline},
                    StopCase{"lzw_tiles_row_by_row", Large(COMPRESSION_LZW, std::nullopt, true), Engine::RowLoop}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
