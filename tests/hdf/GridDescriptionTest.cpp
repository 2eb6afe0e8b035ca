// Grids described from the structure metadata parsed when the granule is opened give, value
// for value, what HDF-EOS's own GDgridinfo, GDprojinfo, GDorigininfo and GDpixreginfo give,
// on the real granules and on written ones, plain and with their metadata edited.
#include "EosFile.h"
#include "EosGranule.h"
#include "GridDataSets.h"
#include "HdfEos.h"
#include "HdfLock.h"
#include "TestFiles.h"
#include "TestGranule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// HDF4's FAIL, which gtest's own FAIL() replaces.
constexpr std::int32_t kFailed = -1;

// The grid as the library's calls read it.
EosGrid LibraryDescription(const EosFile& file, const std::string& name)
{
    // Starts from EosGrid's defaults, so whatever a call below does not fill in keeps the same
    // starting value as in the grid handed to DescribeGrid.
    EosGrid grid;
    grid.name = name;
    EosGridHandle handle(file, name.c_str());
    EXPECT_TRUE(handle) << name;
    // EXPECT_TRUE has already recorded the failure. ASSERT_TRUE could not be used, as it returns
    // nothing from a function that must return a grid.
    if (!handle)
        return grid;
    // The size is read into signed locals and kept only when both numbers are positive. With a
    // width of 20 and a height of -10, neither is stored and both stay at their defaults, while
    // the corners are written straight into the grid.
    std::int32_t width = 0, height = 0;
    if (GDgridinfo(handle.Id(), &width, &height, grid.upperLeft.data(), grid.lowerRight.data()) != kFailed &&
        width > 0 && height > 0) {
        grid.width = static_cast<std::uint32_t>(width);
        grid.height = static_cast<std::uint32_t>(height);
    }
    // A failed call is recorded as -1, here and for the origin and pixel registration below, so a
    // description matches only if it shows -1 in the same places.
    if (GDprojinfo(handle.Id(), &grid.projection, &grid.zone, &grid.sphere, grid.projectionParameters.data()) ==
        kFailed)
        grid.projection = -1;
    if (GDorigininfo(handle.Id(), &grid.origin) == kFailed)
        grid.origin = -1;
    if (GDpixreginfo(handle.Id(), &grid.pixelRegistration) == kFailed)
        grid.pixelRegistration = -1;
    return grid;
}

// Compares bytes instead of using ==, so 0.0 differs from -0.0 and a NaN equals the same NaN. It
// suits only types without padding, whose bytes could differ between equal values.
template <typename T> bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Describes each grid twice from one open file, through the library's calls and through
// DescribeGrid, and compares field by field. No expected value is stated anywhere: the library's
// answer is the reference, even for damaged metadata.
void ExpectSameDescriptions(const std::string& path)
{
    EosFile file;
    auto lock = LockHdf();
    ASSERT_TRUE(file.Open(path.c_str())) << path;
    std::size_t grids = 0;
    for (const GridGroup& group : GridGroups(file)) {
        if (!file.Describes(group.name))
            continue;
        ++grids;
        const EosGrid library = LibraryDescription(file, group.name);
        EosGrid ours;
        ours.name = group.name;
        DescribeGrid(file, ours);
        // Names the grid in every failure reported below, up to the end of this pass of the loop.
        SCOPED_TRACE(group.name);
        EXPECT_EQ(ours.width, library.width);
        EXPECT_EQ(ours.height, library.height);
        EXPECT_TRUE(SameBits(ours.upperLeft, library.upperLeft));
        EXPECT_TRUE(SameBits(ours.lowerRight, library.lowerRight));
        EXPECT_EQ(ours.projection, library.projection);
        EXPECT_EQ(ours.zone, library.zone);
        EXPECT_EQ(ours.sphere, library.sphere);
        EXPECT_TRUE(SameBits(ours.projectionParameters, library.projectionParameters));
        EXPECT_EQ(ours.origin, library.origin);
        EXPECT_EQ(ours.pixelRegistration, library.pixelRegistration);
    }
    // Without this, a file whose groups were all skipped would pass with nothing compared.
    EXPECT_GT(grids, 0u);
}

TEST(GridDescription, IsTheLibrarysOnTheRealGranules)
{
    for (const char* name :
         {"hdf/MOD09A1.A2017193.h18v04.006.2017202035302.hdf", "hdf/MOD11B2.A2017001.h14v04.006.2017013155631.hdf"}) {
        const std::string path = FixturePath(name);
        if (!FileExists(path))
            GTEST_SKIP() << MissingFixture(name);
        ExpectSameDescriptions(path);
    }
}

// The text in what becomes the test's name, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct DescriptionCase {
    const char* what;
    TestGranule granule;
};

// The parameters mix whole, fractional, negative, large and tiny values, and the last of the
// thirteen is not zero, so a lost digit, a shifted list or one cut short shows up.
TestGranule Projected(std::int32_t projection, std::int32_t sphere = -1)
{
    TestGranule granule;
    granule.grids[0].projection = projection;
    granule.grids[0].sphere = sphere;
    granule.grids[0].projectionParameters = {6370997, 0, 1.5, 2.25, -45123456.5, 30e6, 1e-9, 0, 0, 0, 0, 0, 12.5};
    return granule;
}

TestGranule Edited(std::string from, std::string to, TestGranule granule = TestGranule{})
{
    granule.edits.emplace_back(std::move(from), std::move(to));
    return granule;
}

// A value of the grid's own after its sphere, where HDF-EOS writes its origin and pixels.
TestGranule Added(const std::string& line)
{
    // Puts the sphere line back and follows it with the new one at the same two-tab indent. It
    // relies on the default granule's sphere being written as -1.
    return Edited("SphereCode=-1", "SphereCode=-1\n\t\t" + line);
}

// Appends four grids of 21x13, 22x16, 23x19 and 24x22, with projections 0 and 16 in turn and
// corners of their own, so a value taken from a neighbouring grid's metadata does not match.
TestGranule ManyGrids()
{
    TestGranule granule;
    for (int i = 1; i < 5; ++i) {
        TestGrid grid;
        grid.name = "Grade " + std::to_string(i);
        grid.width = 20 + i;
        grid.height = 10 + 3 * i;
        grid.projection = i % 2 ? 0 : 16;
        grid.upperLeft = {-180.0 + i, 90.0 - i};
        grid.lowerRight = {-170.0 + i, 80.0 - i};
        granule.grids.push_back(grid);
    }
    return granule;
}

class WrittenGrids : public testing::TestWithParam<DescriptionCase> {};

TEST_P(WrittenGrids, AreDescribedAsTheLibraryDescribesThem)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", GetParam().granule));
    ExpectSameDescriptions(folder / "g.hdf");
}

// Misspelt keys such as "SphereKode=" make a value absent, while other edits leave the key and
// spoil what follows it. The size 99999999999 does not fit in 32 bits. "MyXDim=7" stands before
// "XDim=20", so a plain search for "XDim=" would stop at 7.
INSTANTIATE_TEST_SUITE_P(
    Granules, WrittenGrids,
    testing::Values(DescriptionCase{"sinusoidal", TestGranule{}}, DescriptionCase{"geographic", Projected(0)},
                    DescriptionCase{"utm", Projected(1)}, DescriptionCase{"state_plane", Projected(2)},
                    DescriptionCase{"lambert_azimuthal_sphere_19", Projected(11, 19)},
                    DescriptionCase{"unknown_projection_name", Edited("GCTP_SNSOID", "GCTP_NADA")},
                    DescriptionCase{"no_projection", Edited("Projection=GCTP_SNSOID", "Projektion=GCTP_SNSOID")},
                    DescriptionCase{"no_parameters", Edited("ProjParams=", "ProjParamz=")},
                    DescriptionCase{"empty_parameters", Edited("ProjParams=(6371007.181000", "ProjParams=")},
                    DescriptionCase{"unreadable_parameters", Edited("ProjParams=(6371007.181000", "ProjParams=(abc")},
                    DescriptionCase{"no_sphere", Edited("SphereCode=", "SphereKode=")},
                    DescriptionCase{"default_corners", Edited("UpperLeftPointMtrs=(-20015109.354000,10007554.677000)",
                                                              "UpperLeftPointMtrs=DEFAULT")},
                    DescriptionCase{"half_a_corner",
                                    Edited("UpperLeftPointMtrs=(-20015109.354000,", "UpperLeftPointMtrs=(1.5;")},
                    DescriptionCase{"no_lower_right", Edited("LowerRightMtrs=", "LowerRightMtrz=")},
                    DescriptionCase{"values_out_of_order", Edited("XDim=20\n\t\tYDim=10", "YDim=10\n\t\tXDim=20")},
                    DescriptionCase{"huge_size", Edited("XDim=20\n", "XDim=99999999999\n")},
                    DescriptionCase{"negative_size", Edited("YDim=10\n", "YDim=-10\n")},
                    DescriptionCase{"origin_lower_right", Added("GridOrigin=HDFE_GD_LR")},
                    DescriptionCase{"unknown_origin", Added("GridOrigin=HDFE_GD_XX")},
                    DescriptionCase{"corner_pixels", Added("PixelRegistration=HDFE_CORNER")},
                    DescriptionCase{"center_pixels", Added("PixelRegistration=HDFE_CENTER")},
                    DescriptionCase{"unknown_pixels", Added("PixelRegistration=HDFE_EDGE")},
                    DescriptionCase{"a_value_named_like_another", Edited("XDim=20\n", "MyXDim=7\n\t\tXDim=20\n")},
                    DescriptionCase{"many_grids", ManyGrids()}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.what); });

} // namespace
