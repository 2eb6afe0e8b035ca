// Every way the job can fail: the message the user sees, nothing left at the output path,
// no temporary file left behind, an earlier output untouched and the input unchanged.
#include "AppTitle.h"
#include "BarConversion.h"
#include "HeadlessBackend.h"
#include "MessageBox.h"
#include "Messages.h"
#include "TestFiles.h"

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

namespace {

constexpr char kPrevious[] = "an earlier output";

struct Paths {
    std::string input;
    std::string output;
    bool outputExisted = true; // a previous output was placed there by the case
};

using Setup = std::function<Paths(const TempFolder&)>;

struct FailureCase {
    const char* name;
    Setup setup;
    std::optional<ConvertStatus> expected; // empty: any failure will do
    const char* fixture = nullptr;         // a real file the case needs
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

Paths WithInput(const TempFolder& folder, const TestImage& image, const char* name = "banda.tif")
{
    Paths paths{folder / name, folder / "saida.tif"};
    EXPECT_TRUE(WriteTestTiff(paths.input, image));
    EXPECT_TRUE(WriteFileBytes(paths.output, kPrevious));
    return paths;
}

Paths WithBytes(const TempFolder& folder, const std::string& bytes)
{
    Paths paths{folder / "banda.tif", folder / "saida.tif"};
    EXPECT_TRUE(WriteFileBytes(paths.input, bytes));
    EXPECT_TRUE(WriteFileBytes(paths.output, kPrevious));
    return paths;
}

// An input edited after writing, through one of the tag editors.
Setup Patched(TestImage image, std::function<bool(const std::string&)> patch)
{
    return [image, patch](const TempFolder& folder) {
        Paths paths = WithInput(folder, image);
        EXPECT_TRUE(patch(paths.input));
        return paths;
    };
}

// Rewrites entry tag of a little-endian classic TIFF as a LONG of count values starting at
// value, or, with no value, keeps the values and sets the count only: a count below the
// layout's strips leaves the library's array short.
bool SetEntry(const std::string& path, std::uint16_t tag, std::uint32_t count, std::optional<std::uint32_t> value = {})
{
    std::string bytes = ReadFileBytes(path);
    auto u16 = [&](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    std::uint32_t directory;
    if (bytes.size() < 8 || bytes.compare(0, 4, std::string("II*\0", 4)) != 0)
        return false;
    std::memcpy(&directory, bytes.data() + 4, 4);
    for (std::size_t i = 0, entries = u16(directory); i < entries; ++i) {
        std::size_t at = directory + 2 + 12 * i;
        if (u16(at) != tag)
            continue;
        std::memcpy(bytes.data() + at + 4, &count, 4);
        if (value) {
            const std::uint16_t type = TIFF_LONG;
            std::memcpy(bytes.data() + at + 2, &type, 2);
            std::memcpy(bytes.data() + at + 8, &*value, 4);
        }
        return WriteFileBytes(path, bytes);
    }
    return false;
}

// Only regular inputs are read by the test itself: reading a FIFO or a device would block
// or never end.
bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TestImage Sized(std::uint32_t width, std::uint32_t height, std::function<void(TestImage&)> adjust = {})
{
    TestImage image;
    image.width = width;
    image.height = height;
    image.samples.assign(std::size_t{width} * height, 1234);
    if (adjust)
        adjust(image);
    return image;
}

std::vector<FailureCase> Cases()
{
    std::vector<FailureCase> cases;
    auto add = [&](const char* name, Setup setup, std::optional<ConvertStatus> expected,
                   const char* fixture = nullptr) {
        cases.push_back({name, std::move(setup), expected, fixture});
    };
    add(
        "missing_input",
        [](const TempFolder& f) {
            Paths p{f / "nada.tif", f / "saida.tif"};
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    add(
        "empty_input_path",
        [](const TempFolder& f) {
            Paths p{"", f / "saida.tif"};
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    add(
        "not_a_tiff", [](const TempFolder& f) { return WithBytes(f, "isto não é um TIFF\n"); },
        ConvertStatus::OpenInputFailed);
    add(
        "empty_file", [](const TempFolder& f) { return WithBytes(f, ""); }, ConvertStatus::OpenInputFailed);
    add(
        "truncated_header", [](const TempFolder& f) { return WithBytes(f, std::string("II*\0\x08\0", 6)); },
        ConvertStatus::OpenInputFailed);
    add("height_zero",
        Patched(Sized(8, 8), [](const std::string& p) { return SetTagValue(p, TIFFTAG_IMAGELENGTH, 0); }),
        ConvertStatus::OpenInputFailed);
    add("width_zero", Patched(Sized(8, 8), [](const std::string& p) { return SetTagValue(p, TIFFTAG_IMAGEWIDTH, 0); }),
        ConvertStatus::OpenInputFailed);
    add("absurd_width",
        Patched(Sized(8, 8), [](const std::string& p) { return SetTagValue(p, TIFFTAG_IMAGEWIDTH, 0x7FFFFFFF); }),
        std::nullopt);
    add(
        "geokey_directory_version_2",
        [](const TempFolder& f) {
            TestImage image;
            image.rawGeoKeyDirectory = {2, 1, 0, 1, 1024, 0, 1, 2};
            return WithInput(f, image);
        },
        ConvertStatus::GeoKeysFailed);
    add(
        "three_bands_of_8_bits",
        [](const TempFolder& f) {
            return WithInput(f, Sized(6, 5, [](TestImage& i) {
                                 i.samplesPerPixel = 3;
                                 i.bitsPerSample = 8;
                                 i.photometric = 2;
                                 i.sampleFormat = 1;
                             }));
        },
        ConvertStatus::UnsupportedFormat);
    add(
        "one_band_of_8_bits",
        [](const TempFolder& f) {
            return WithInput(f, Sized(6, 5, [](TestImage& i) {
                                 i.bitsPerSample = 8;
                                 i.sampleFormat = 1;
                             }));
        },
        ConvertStatus::UnsupportedFormat);
    add(
        "two_samples_of_16_bits",
        [](const TempFolder& f) { return WithInput(f, Sized(6, 5, [](TestImage& i) { i.samplesPerPixel = 2; })); },
        ConvertStatus::UnsupportedFormat);
    add(
        "floating_point",
        [](const TempFolder& f) {
            return WithInput(f, Sized(6, 5, [](TestImage& i) {
                                 i.bitsPerSample = 32;
                                 i.sampleFormat = SAMPLEFORMAT_IEEEFP;
                             }));
        },
        ConvertStatus::UnsupportedFormat);
    add(
        "real_8_bit_file",
        [](const TempFolder& f) {
            Paths p{f / "banda.tif", f / "saida.tif"};
            std::filesystem::copy_file(FixturePath("rotated_byte_10x15.tif"), p.input);
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::UnsupportedFormat, "rotated_byte_10x15.tif");
    add(
        "output_is_the_input",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            p.output = p.input;
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::OutputIsInput);
    add(
        "output_is_a_link_to_the_input",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            std::filesystem::remove(p.output);
            std::filesystem::create_symlink("banda.tif", p.output);
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::OutputIsInput);
    add(
        "output_is_another_name_of_the_input",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            std::filesystem::remove(p.output);
            std::filesystem::create_hard_link(p.input, p.output);
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::OutputIsInput);
    add(
        "output_folder_missing",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            p.output = f / "nao_existe/saida.tif";
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::CreateOutputFailed);
    add(
        "output_names_a_folder",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            p.output = f / "pasta.tif";
            std::filesystem::create_directory(p.output);
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::CreateOutputFailed);
    add(
        "output_path_empty_in_a_missing_folder",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            p.output = f / "nao_existe/";
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::CreateOutputFailed);
    add("strip_past_the_end_of_the_file",
        Patched(Sized(40, 30, [](TestImage& i) { i.rowsPerStrip = 30; }),
                [](const std::string& p) { return SetTagValue(p, TIFFTAG_STRIPOFFSETS, 0x00FFFFFF); }),
        ConvertStatus::ReadFailed);
    add(
        "corrupt_deflate_data",
        [](const TempFolder& f) {
            TestImage image = Sized(64, 64, [](TestImage& i) {
                i.compression = COMPRESSION_ADOBE_DEFLATE;
                i.rowsPerStrip = 8;
            });
            for (std::size_t k = 0; k < image.samples.size(); ++k)
                image.samples[k] = static_cast<std::int16_t>(k * 7919);
            Paths p = WithInput(f, image);
            std::string bytes = ReadFileBytes(p.input);
            for (std::size_t k = 2000; k < 2400 && k < bytes.size(); ++k)
                bytes[k] = static_cast<char>(k * 31);
            WriteFileBytes(p.input, bytes);
            return p;
        },
        ConvertStatus::ReadFailed);
    // Inputs that are not regular files are refused before they are read: reading a FIFO
    // without a writer, or a device, would never end.
    add(
        "input_is_a_fifo_without_a_writer",
        [](const TempFolder& f) {
            Paths p{f / "banda.tif", f / "saida.tif"};
            EXPECT_EQ(mkfifo(p.input.c_str(), 0600), 0);
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    add(
        "input_is_a_character_device",
        [](const TempFolder& f) {
            Paths p{"/dev/zero", f / "saida.tif"};
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    add(
        "input_is_a_folder",
        [](const TempFolder& f) {
            Paths p{f / "pasta.tif", f / "saida.tif"};
            std::filesystem::create_directory(p.input);
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    // Strips or tiles without a place in the file would be read as zeros.
    add("strip_offsets_with_no_values",
        Patched(Sized(300, 40, [](TestImage& i) { i.rowsPerStrip = 4; }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_STRIPOFFSETS, 0); }),
        ConvertStatus::ReadFailed);
    add("strip_offsets_shorter_than_the_strips",
        Patched(Sized(300, 40,
                      [](TestImage& i) {
                          i.rowsPerStrip = 4;
                          i.compression = COMPRESSION_ADOBE_DEFLATE;
                      }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_STRIPOFFSETS, 3); }),
        ConvertStatus::ReadFailed);
    add("strip_offset_zero",
        Patched(Sized(40, 30, [](TestImage& i) { i.rowsPerStrip = 30; }),
                [](const std::string& p) { return SetTagValue(p, TIFFTAG_STRIPOFFSETS, 0); }),
        ConvertStatus::ReadFailed);
    add("tile_offsets_shorter_than_the_tiles",
        Patched(Sized(64, 64,
                      [](TestImage& i) {
                          i.tiled = true;
                          i.compression = COMPRESSION_LZW;
                      }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_TILEOFFSETS, 15); }),
        ConvertStatus::ReadFailed);
    // One output strip of 1200 x 2^31 bytes, asked of the allocator it would be.
    add("output_strip_too_large_to_gather",
        Patched(Sized(1200, 4,
                      [](TestImage& i) {
                          i.rowsPerStrip = 0xFFFFFFFFu;
                          i.compression = COMPRESSION_ADOBE_DEFLATE;
                      }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_IMAGELENGTH, 1, 0x80000000u); }),
        ConvertStatus::WriteFailed);
    add("compression_the_library_cannot_decode",
        Patched(Sized(16, 8, [](TestImage& i) { i.rowsPerStrip = 8; }),
                [](const std::string& p) { return SetTagValue(p, TIFFTAG_COMPRESSION, 50000); }),
        ConvertStatus::ReadFailed);
    return cases;
}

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

    HeadlessBackend backend;
    ScopedBackend installed(backend);
    RecordingProgressView view;
    CProgressCtrl progress;
    progress.AttachView(&view);
    CString output = paths.output.c_str();
    ConvertStatus status = ConvertThroughBar(paths.input.c_str(), output, progress);

    if (GetParam().expected) {
        EXPECT_EQ(status, *GetParam().expected);
    }
    EXPECT_NE(status, ConvertStatus::Ok);
    EXPECT_STRNE(StatusMessage(status), "");
    EXPECT_EQ(view.Position(), 0);
    EXPECT_EQ(regular ? ReadFileBytes(paths.input) : "", inputBefore);
    EXPECT_EQ(ListFolder(folder.Path()), filesBefore) << "a file was left or removed";
    if (paths.outputExisted) {
        EXPECT_EQ(ReadFileBytes(paths.output), kPrevious);
    }

    // The dialog's command shows the same status as one message box.
    CString again = paths.output.c_str();
    ConvertFile(paths.input.c_str(), again, progress);
    std::vector<MessageBoxRecord> boxes = backend.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.Str(), StatusMessage(status));
    EXPECT_EQ(boxes[0].caption, AfxGetAppTitle());
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Failures, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Every failure shows its own text from the job's table, every text there is shown for some
// failure, and each is a Portuguese sentence: valid UTF-8, a capital first, no final stop.
TEST(Messages, ArePortuguese)
{
    EXPECT_STREQ(StatusMessage(ConvertStatus::Ok), "");
    std::set<std::string> shown;
    for (int s = static_cast<int>(ConvertStatus::Ok) + 1; s <= static_cast<int>(ConvertStatus::ProjectionNotSupported);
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
    CString output = paths.output.c_str();
    CProgressCtrl progress;
    ConvertStatus status = ConvertThroughBar(paths.input.c_str(), output, progress);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(status, ConvertStatus::WriteFailed);
    EXPECT_EQ(ReadFileBytes(paths.output), kPrevious);
    EXPECT_EQ(ListFolder(folder.Path()), filesBefore);
}

// Another program shortening the input while it is read (rewriting it in place, as cp or a
// download does): the bar's tenth step cuts the file to half its size, well before the
// workers, which run at most a few strips ahead of the bar, reach its end. The job ends with
// the read message and leaves nothing, and the next job of the same process converts.
// Cuts the input in half at the bar's tenth step, or with cutAtStart when its range is set,
// before any row is read: the pipeline's workers read ahead of the steps by as much as the
// machine's load lets them, so only a cut before they start always finds rows unread.
class CuttingView : public RecordingProgressView {
public:
    CuttingView(std::string path, bool cutAtStart) : m_path(std::move(path)), m_cutAtStart(cutAtStart) {}
    void OnProgressMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if ((m_cutAtStart && message == PBM_SETRANGE) || (!m_cutAtStart && message == PBM_STEPIT && ++m_steps == 10)) {
            struct stat info;
            m_cut = stat(m_path.c_str(), &info) == 0 && truncate(m_path.c_str(), info.st_size / 2) == 0;
        }
        RecordingProgressView::OnProgressMessage(message, wParam, lParam);
    }
    bool Cut() const { return m_cut; }

private:
    std::string m_path;
    bool m_cutAtStart;
    int m_steps = 0;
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

    CuttingView view(paths.input, !GetParam().rowByRow);
    CProgressCtrl progress;
    progress.AttachView(&view);
    ConvertOptions options;
    options.engine = GetParam().rowByRow ? Engine::RowLoop : Engine::Auto;
    CString output = paths.output.c_str();
    ConvertStatus status = ConvertThroughBar(paths.input.c_str(), output, progress, options);

    ASSERT_TRUE(view.Cut());
    EXPECT_EQ(status, ConvertStatus::ReadFailed);
    EXPECT_EQ(view.Position(), 0);
    EXPECT_EQ(ReadFileBytes(paths.output), kPrevious);
    EXPECT_EQ(ListFolder(folder.Path()), filesBefore) << "a file was left or removed";

    ASSERT_TRUE(WriteTestTiff(paths.input, GetParam().image));
    CProgressCtrl again;
    EXPECT_EQ(ConvertThroughBar(paths.input.c_str(), output, again, options), ConvertStatus::Ok);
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
