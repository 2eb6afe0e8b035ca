// Names in the structure metadata longer than HDF-EOS's buffers for them: a grid's name of
// more than 64 bytes (GDdetach copies it into 65, GDgridinfo and GDfieldinfo into 80) and a
// dimension's of more than 63 in a field's list (GDfieldinfo copies it into 64) are refused
// before the library parses the metadata; names of those lengths exactly are taken.
#include "EosFile.h"
#include "HdfLock.h"
#include "TestFiles.h"
#include "TestGranule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* what;
    std::string from, to;
    bool opens;
};

class StructureNames : public testing::TestWithParam<NameCase> {};

TEST_P(StructureNames, AreTakenUpToWhatTheLibraryHolds)
{
    TempFolder folder;
    TestGranule granule;
    granule.edits.emplace_back(GetParam().from, GetParam().to);
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));
    EosFile file;
    auto lock = LockHdf();
    EXPECT_EQ(file.Open((folder / "g.hdf").c_str()), GetParam().opens);
}

const std::string kGridName = "GridName=\"MODIS_Grid_16DAY_250m_500m_VI\"";
const std::string kDimensions = "DimList=(\"YDim\",\"XDim\")";

INSTANTIATE_TEST_SUITE_P(
    Granules, StructureNames,
    testing::Values(
        NameCase{"grid_of_64_bytes", kGridName, "GridName=\"" + std::string(64, 'G') + "\"", true},
        NameCase{"grid_of_65_bytes", kGridName, "GridName=\"" + std::string(65, 'G') + "\"", false},
        NameCase{"grid_of_200_bytes", kGridName, "GridName=\"" + std::string(200, 'G') + "\"", false},
        NameCase{"dimension_of_63_bytes", kDimensions, "DimList=(\"YDim\",\"" + std::string(63, 'D') + "\")", true},
        NameCase{"dimension_of_64_bytes", kDimensions, "DimList=(\"YDim\",\"" + std::string(64, 'D') + "\")", false}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

} // namespace
