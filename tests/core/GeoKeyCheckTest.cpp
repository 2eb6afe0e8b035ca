// GeoKey sets and model tags the GeoTIFF library's writer cannot carry over whole are refused
// before the output exists; every set it can carry keeps its keys exactly.
#include "TestFiles.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"

#include <geotiffio.h>
#include <gtest/gtest.h>
#include <xtiffio.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace pardovex;

namespace {

constexpr char kPrevious[] = "an earlier output";

struct Entry {
    std::uint16_t id, location, count, offset;
};

// A version 1.1.0 directory: the header, the entries as given, then the extra shorts.
std::vector<std::uint16_t> Directory(const std::vector<Entry>& entries, const std::vector<std::uint16_t>& extra = {},
                                     std::optional<std::uint16_t> keysInHeader = std::nullopt)
{
    std::vector<std::uint16_t> shorts = {1, 1, 0, keysInHeader.value_or(static_cast<std::uint16_t>(entries.size()))};
    for (const Entry& e : entries)
        shorts.insert(shorts.end(), {e.id, e.location, e.count, e.offset});
    shorts.insert(shorts.end(), extra.begin(), extra.end());
    return shorts;
}

// n keys with one SHORT value each, held in their entries.
std::vector<Entry> LocalKeys(int n)
{
    std::vector<Entry> entries;
    for (int k = 0; k < n; ++k)
        entries.push_back({static_cast<std::uint16_t>(4096 + k), 0, 1, static_cast<std::uint16_t>(k)});
    return entries;
}

TestImage WithDirectory(std::vector<std::uint16_t> directory, std::function<void(TIFF*)> moreTags = {})
{
    TestImage image;
    image.tiepoints = {0, 0, 0, 10, 20, 0};
    image.pixelScale = {0.5, 0.5, 0};
    image.rawGeoKeyDirectory = std::move(directory);
    image.moreTags = std::move(moreTags);
    return image;
}

// No model tags of its own: the renamed tag is the only one of its number.
TestImage Bare(std::function<void(TIFF*)> moreTags)
{
    TestImage image;
    image.moreTags = std::move(moreTags);
    return image;
}

std::function<void(TIFF*)> AsciiParams(std::string text)
{
    return [text](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_GEOASCIIPARAMS, text.c_str()); };
}

std::function<void(TIFF*)> DoubleParams(std::vector<double> values)
{
    return [values](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_GEODOUBLEPARAMS, static_cast<int>(values.size()), values.data());
    };
}

// A tag of DOUBLE or SHORT values with a 32-bit count, under a private number that the case
// renames afterwards: the GeoTIFF tags' own 16-bit count cannot write as many.
constexpr std::uint16_t kPrivateTag = 65000;

std::function<void(TIFF*)> LongTag(TIFFDataType type, std::uint32_t count)
{
    return [type, count](TIFF* tiff) {
        static const TIFFFieldInfo doubles = {kPrivateTag,
                                              TIFF_VARIABLE2,
                                              TIFF_VARIABLE2,
                                              TIFF_DOUBLE,
                                              FIELD_CUSTOM,
                                              1,
                                              1,
                                              const_cast<char*>("Private doubles")};
        static const TIFFFieldInfo shorts = {kPrivateTag,
                                             TIFF_VARIABLE2,
                                             TIFF_VARIABLE2,
                                             TIFF_SHORT,
                                             FIELD_CUSTOM,
                                             1,
                                             1,
                                             const_cast<char*>("Private shorts")};
        TIFFMergeFieldInfo(tiff, type == TIFF_DOUBLE ? &doubles : &shorts, 1);
        if (type == TIFF_DOUBLE) {
            std::vector<double> values(count, 1.5);
            TIFFSetField(tiff, kPrivateTag, count, values.data());
        } else {
            // A valid directory of one key, then zeros.
            std::vector<std::uint16_t> values(count, 0);
            const std::uint16_t start[] = {1, 1, 0, 1, GTModelTypeGeoKey, 0, 1, ModelTypeGeographic};
            std::copy(std::begin(start), std::end(start), values.begin());
            TIFFSetField(tiff, kPrivateTag, count, values.data());
        }
    };
}

struct RefusedCase {
    const char* name;
    TestImage image;
    std::uint16_t renameTo = 0; // the private tag's real number, when it has one
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<RefusedCase> RefusedCases()
{
    const std::string shared(60000, 'x');
    std::vector<Entry> sharing;
    for (int k = 0; k < 90; ++k)
        sharing.push_back({static_cast<std::uint16_t>(4096 + k), TIFFTAG_GEOASCIIPARAMS, 60000, 0});

    std::vector<Entry> eighteen = LocalKeys(18);
    std::vector<std::uint16_t> tail(1612 - 4 - 4 * 18, 7);

    return {
        // The directory's values run past what the library keeps of it.
        {"directory_longer_than_the_library_keeps", WithDirectory(Directory(eighteen, tail))},
        {"directory_shorter_than_its_header", WithDirectory(Directory(LocalKeys(3), {}, 5))},
        {"directory_without_a_whole_header", WithDirectory({1, 1, 0})},
        // The writer sorts the keys into an array of 100.
        {"101_keys", WithDirectory(Directory(LocalKeys(101)))},
        {"103_keys", WithDirectory(Directory(LocalKeys(103)))},
        {"250_keys", WithDirectory(Directory(LocalKeys(250)))},
        // One SHORT in the directory would be written as a pointer's low bits.
        {"single_short_stored_in_the_directory",
         WithDirectory(Directory({{GTModelTypeGeoKey, TIFFTAG_GEOKEYDIRECTORY, 1, 8}}, {2}))},
        // Values inside the key entries, which the writer overwrites with the sorted keys.
        {"shorts_inside_the_key_entries",
         WithDirectory(Directory({{3000, TIFFTAG_GEOKEYDIRECTORY, 4, 4}, {1024, 0, 1, 2}}))},
        {"shorts_overlapping_the_last_entry",
         WithDirectory(Directory({{1024, 0, 1, 2}, {3000, TIFFTAG_GEOKEYDIRECTORY, 3, 10}}, {5, 6, 7}))},
        {"shorts_past_the_directory", WithDirectory(Directory({{3000, TIFFTAG_GEOKEYDIRECTORY, 3, 8}}, {5, 6}))},
        {"duplicate_key", WithDirectory(Directory({{1024, 0, 1, 2}, {1024, 0, 1, 1}}))},
        {"location_of_another_tag", WithDirectory(Directory({{1024, TIFFTAG_IMAGEWIDTH, 1, 0}}))},
        {"doubles_past_their_tag",
         WithDirectory(Directory({{2057, TIFFTAG_GEODOUBLEPARAMS, 2, 1}}), DoubleParams({6378137.0, 298.25}))},
        {"doubles_without_their_tag", WithDirectory(Directory({{2057, TIFFTAG_GEODOUBLEPARAMS, 1, 0}}))},
        {"ascii_past_its_tag",
         WithDirectory(Directory({{1026, TIFFTAG_GEOASCIIPARAMS, 12, 0}}), AsciiParams("WGS 84|"))},
        // The writer gives each key its own copy: 5.4 MB at 16-bit offsets.
        {"ascii_keys_sharing_one_long_string", WithDirectory(Directory(sharing), AsciiParams(shared + "|"))},
        // More than 16-bit counts: the TIFF library leaves the tag out, or the GeoTIFF one cuts it.
        {"ascii_params_of_65535_characters",
         WithDirectory(Directory({{1026, TIFFTAG_GEOASCIIPARAMS, 100, 0}}), AsciiParams(std::string(65535, 'a')))},
        {"ascii_params_of_70000_characters",
         WithDirectory(Directory({{1026, TIFFTAG_GEOASCIIPARAMS, 100, 0}}), AsciiParams(std::string(70000, 'a')))},
        {"tiepoints_of_65536_values", Bare(LongTag(TIFF_DOUBLE, 65536)), TIFFTAG_GEOTIEPOINTS},
        {"pixel_scale_of_70000_values", Bare(LongTag(TIFF_DOUBLE, 70000)), TIFFTAG_GEOPIXELSCALE},
        {"directory_of_70000_shorts", Bare(LongTag(TIFF_SHORT, 70000)), TIFFTAG_GEOKEYDIRECTORY},
    };
}

class RefusedKeys : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedKeys, EndWithTheGeoKeyMessageBeforeTheOutputExists)
{
    TempFolder folder;
    const std::string input = folder / "banda.tif";
    const std::string outputPath = folder / "saida.tif";
    ASSERT_TRUE(WriteTestTiff(input, GetParam().image));
    if (GetParam().renameTo) {
        ASSERT_TRUE(RenameTag(input, kPrivateTag, GetParam().renameTo));
    }
    ASSERT_TRUE(WriteFileBytes(outputPath, kPrevious));
    const std::string inputBefore = ReadFileBytes(input);
    const std::vector<std::string> filesBefore = ListFolder(folder.Path());

    for (bool rowByRow : {false, true}) {
        ConvertOptions options;
        options.engine = rowByRow ? Engine::RowLoop : Engine::Auto;
        ConvertStatus status = Convert(input, outputPath, options).status;
        EXPECT_EQ(status, ConvertStatus::GeoKeysFailed);
        EXPECT_STREQ(StatusMessage(status), "Erro no GTIFNew");
        EXPECT_EQ(ListFolder(folder.Path()), filesBefore) << "a file was left or removed";
        EXPECT_EQ(ReadFileBytes(outputPath), kPrevious);
        EXPECT_EQ(ReadFileBytes(input), inputBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedKeys, testing::ValuesIn(RefusedCases()),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Sets at the limits that are still whole: each key comes out with its location, count and
// values, and the model tags value for value.
struct KeptCase {
    const char* name;
    TestImage image;
};

void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<KeptCase> KeptCases()
{
    std::vector<Entry> hundred = LocalKeys(99);
    hundred.push_back({3000, TIFFTAG_GEOKEYDIRECTORY, 3, 4 + 4 * 100});

    std::vector<Entry> ascii;
    for (int k = 0; k < 4; ++k)
        ascii.push_back({static_cast<std::uint16_t>(1026 + k), TIFFTAG_GEOASCIIPARAMS, 7, 0});
    ascii.push_back({3073, TIFFTAG_GEOASCIIPARAMS, 4, 7}); // up to the NUL, with no '|'

    std::vector<Entry> longest;
    longest.push_back({1026, TIFFTAG_GEOASCIIPARAMS, 65534, 0});

    TestImage largestTiepoints = WithDirectory(Directory(LocalKeys(2)));
    largestTiepoints.tiepoints.assign(65535, 2.25);

    return {
        {"100_keys_with_shorts_after_the_entries", WithDirectory(Directory(hundred, {11, 12, 13}))},
        {"keys_in_unsorted_order", WithDirectory(Directory({{3076, 0, 1, 9001}, {1024, 0, 1, 1}, {2048, 0, 1, 4326}}))},
        {"shorts_shared_by_two_keys",
         WithDirectory(
             Directory({{3000, TIFFTAG_GEOKEYDIRECTORY, 2, 12}, {3001, TIFFTAG_GEOKEYDIRECTORY, 2, 12}}, {21, 22}))},
        {"ascii_keys_sharing_a_short_string", WithDirectory(Directory(ascii), AsciiParams("WGS 84|UTM"))},
        {"ascii_of_65534_characters", WithDirectory(Directory(longest), AsciiParams(std::string(65533, 'b') + "|"))},
        {"doubles_to_the_end_of_their_tag",
         WithDirectory(Directory({{2057, TIFFTAG_GEODOUBLEPARAMS, 1, 0}, {2059, TIFFTAG_GEODOUBLEPARAMS, 2, 1}}),
                       DoubleParams({6378137.0, 298.25, 1.5}))},
        {"tiepoints_of_65535_values", largestTiepoints},
    };
}

class KeptKeys : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptKeys, ComeOutUnchanged)
{
    TempFolder folder;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, GetParam().image));
    const std::string output = folder / "saida.tif";
    ASSERT_EQ(Convert(input, output).status, ConvertStatus::Ok);

    TiffContents in = ReadTiff(input);
    TiffContents out = ReadTiff(output);
    ASSERT_FALSE(in.geoKeys.empty());
    auto sorted = [](std::vector<GeoKey> keys) {
        std::stable_sort(keys.begin(), keys.end(), [](const GeoKey& a, const GeoKey& b) { return a.id < b.id; });
        return keys;
    };
    EXPECT_EQ(out.geoKeys, sorted(in.geoKeys)); // the writer sorts them
    EXPECT_EQ(out.tiepoints, in.tiepoints);
    EXPECT_EQ(out.pixelScale, in.pixelScale);
}

INSTANTIATE_TEST_SUITE_P(Inputs, KeptKeys, testing::ValuesIn(KeptCases()),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

} // namespace
