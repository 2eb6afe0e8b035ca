// The georeferencing of the output: model tags value for value and GeoKeys key by key.
#include "TestFiles.h"
#include "pardovex/Conversion.h"

#include <geotiffio.h>
#include <gtest/gtest.h>
#include <xtiffio.h>

#include <filesystem>

using namespace pardovex;

namespace {

// Each test writes a TIFF into a temporary folder, converts it and reads the result back, so what
// is compared is what a reader of the finished file gets. The generated images mostly pass through
// this helper, whose fixed file names let a test reopen its input from the same folder. Its checks
// are EXPECTs, because ASSERT cannot be used in a function that returns a value, so after a failed
// conversion the output is still read. The parameterized test at the end runs the same comparison
// on fixture files.
TiffContents Convert(const TempFolder& folder, const TestImage& image)
{
    const std::string input = folder / "banda.tif";
    EXPECT_TRUE(WriteTestTiff(input, image));
    const std::string output = folder / "out.tif";
    // The leading :: is needed: a plain Convert would find this helper first and never reach the
    // library's function.
    EXPECT_EQ(::Convert(input, output).status, ConvertStatus::Ok);
    return ReadTiff(output);
}

TEST(Georeferencing, NorthUpTiePointAndScaleAreCopiedWithTheKeys)
{
    TempFolder folder;
    TestImage image;
    image.tiepoints = {0, 0, 0, -54.5, -10.25, 0};
    image.pixelScale = {0.0020833333333333, 0.0020833333333333, 0};
    image.geoKeys = SetWgs84Keys;
    TiffContents out = Convert(folder, image);
    TiffContents in = ReadTiff(folder / "banda.tif");

    EXPECT_EQ(out.tiepoints, image.tiepoints);
    EXPECT_EQ(out.pixelScale, image.pixelScale);
    EXPECT_TRUE(out.transformation.empty());
    // Without this, two empty key lists would compare equal and the next check would prove
    // nothing.
    ASSERT_FALSE(in.geoKeys.empty());
    EXPECT_EQ(out.geoKeys, in.geoKeys);
}

TEST(Georeferencing, TransformationAloneIsCopied)
{
    TempFolder folder;
    TestImage image;
    // The matrix is stored row by row: x = 30 * column + 5 * row + 500000 and y = -5 * column - 30
    // * row + 4000000. Column 10, row 20 gives (500400, 3999350). The terms 5 and -5 are a
    // rotation, which a tie point and scale cannot express.
    image.transformation = {30, 5, 0, 500000, -5, -30, 0, 4000000, 0, 0, 0, 0, 0, 0, 0, 1};
    TiffContents out = Convert(folder, image);
    EXPECT_EQ(out.transformation, image.transformation);
    EXPECT_TRUE(out.tiepoints.empty());
    EXPECT_TRUE(out.pixelScale.empty());
}

TEST(Georeferencing, IntergraphMatrixIsNotCopied)
{
    TempFolder folder;
    TestImage image;
    image.intergraphMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    image.tiepoints = {0, 0, 0, 10, 20, 0};
    TiffContents out = Convert(folder, image);
    EXPECT_FALSE(out.hasIntergraphMatrix);
    EXPECT_EQ(out.tiepoints, image.tiepoints);
}

TEST(Georeferencing, KeylessInputGetsAnEmptyKeyDirectory)
{
    TempFolder folder;
    TiffContents out = Convert(folder, TestImage{});
    ASSERT_TRUE(out.hasGeoKeyDirectory);
    // These four values are a header alone: directory version 1, key revision 1.0, and 0 keys
    // following.
    EXPECT_EQ(out.geoKeyDirectory, (std::vector<std::uint16_t>{1, 1, 0, 0}));
    EXPECT_TRUE(out.tiepoints.empty());
    EXPECT_TRUE(out.pixelScale.empty());
    EXPECT_TRUE(out.transformation.empty());
}

// A GeoKeyDirectory tag of count 0 (which libtiff reports as "Null count") holds no key: the
// output gets the empty directory an input without keys gets, and the model tags as they are.
TEST(Georeferencing, AnEmptyKeyDirectoryTagIsWrittenAsTheEmptyDirectory)
{
    TempFolder folder;
    TestImage image;
    image.tiepoints = {0, 0, 0, -5559752.598333, -1111950.519667, 0};
    image.pixelScale = {926.625433055833, 926.625433055833, 0};
    image.geoKeys = SetWgs84Keys;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    ASSERT_TRUE(SetTagCountToZero(input, TIFFTAG_GEOKEYDIRECTORY));
    ASSERT_TRUE(ReadTiff(input).geoKeyDirectory.empty());

    // The second engine writes over the first one's out.tif, so each result is read before the
    // next conversion.
    for (Engine engine : {Engine::RowLoop, Engine::Pipeline}) {
        ConvertOptions options;
        options.engine = engine;
        ASSERT_EQ(::Convert(input, folder / "out.tif", options).status, ConvertStatus::Ok);
        TiffContents out = ReadTiff(folder / "out.tif");
        ASSERT_TRUE(out.hasGeoKeyDirectory);
        EXPECT_EQ(out.geoKeyDirectory, (std::vector<std::uint16_t>{1, 1, 0, 0}));
        EXPECT_EQ(out.tiepoints, image.tiepoints);
        EXPECT_EQ(out.pixelScale, image.pixelScale);
    }
}

// Files written by other geospatial software: the keys survive one by one, with their
// double and ASCII parameters.
class RealFiles : public testing::TestWithParam<const char*> {};

TEST_P(RealFiles, KeepTheirKeysAndModelTags)
{
    if (std::string why = MissingFixture(GetParam()); !why.empty())
        GTEST_SKIP() << why;
    TempFolder folder;
    const std::string input = folder / "banda.tif";
    // The conversion runs on a copy, so the fixture itself is never its input.
    std::filesystem::copy_file(FixturePath(GetParam()), input);
    const std::string before = ReadFileBytes(input);

    const std::string output = folder / "out.tif";
    ASSERT_EQ(::Convert(input, output).status, ConvertStatus::Ok);

    TiffContents in = ReadTiff(input);
    TiffContents out = ReadTiff(output);
    ASSERT_FALSE(in.geoKeys.empty());
    EXPECT_EQ(out.geoKeys, in.geoKeys);
    EXPECT_EQ(out.tiepoints, in.tiepoints);
    EXPECT_EQ(out.pixelScale, in.pixelScale);
    EXPECT_EQ(out.transformation, in.transformation);
    EXPECT_EQ(out.width, in.width);
    EXPECT_EQ(out.height, in.height);
    EXPECT_EQ(out.bitsPerSample, 8);
    // The braces widen the width to size_t first, so the product is not computed in a narrower
    // type.
    EXPECT_EQ(out.samples8.size(), std::size_t{in.width} * in.height);
    EXPECT_EQ(ReadFileBytes(input), before);
}

// The generated test names end in the position in this list, so reordering it changes which file a
// name stands for.
INSTANTIATE_TEST_SUITE_P(Fixtures, RealFiles,
                         testing::Values("albers_int16_500x500.tif", "wgs84_int16_4x4_pixelispoint.tif",
                                         "wgs84_uint16_4x4.tif"));

} // namespace
