// What an output tells its reader: the scale and offset against the rule's arithmetic for
// every 8-bit value, when the fill can be GDAL's nodata, and what a MODIS name gives.
#include "metadata/OutputMetadata.h"
#include "metadata/FillMarking.h"
#include "metadata/GdalMetadataXml.h"
#include "metadata/ModisName.h"
#include "pardovex/MappingRule.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace pardovex;

namespace {

// scale * v + offset is the centre of v's step: within half a sample of the middle of the
// samples the rule takes to v, and a sample the rule takes back to v; the steps at the ends
// reach beyond the rule's range, where the centre is that of the step's part within it.
TEST(PhysicalScale, TakesEveryValueToTheCentreOfItsStep)
{
    for (MappingRule rule : {MappingRule::Index, MappingRule::Default}) {
        std::array<int, 256> lowest, highest;
        lowest.fill(std::numeric_limits<int>::max());
        highest.fill(std::numeric_limits<int>::min());
        const int rangeLow = rule == MappingRule::Index ? -10000 : -100;
        for (int sample = rangeLow; sample <= 10000 + 100; ++sample) {
            if (rule == MappingRule::Index && sample == -3000)
                continue; // the fill, not a step
            const std::uint8_t value = MapSample(rule, static_cast<std::int16_t>(sample));
            lowest[value] = std::min(lowest[value], sample);
            highest[value] = std::max(highest[value], sample);
        }
        const PhysicalScale physical = PhysicalScaleOf(rule).value();
        const double step = physical.scale;
        for (int value = 0; value < 256; ++value) {
            const double centre = physical.scale * value + physical.offset;
            EXPECT_EQ(MapSample(rule, static_cast<std::int16_t>(std::lround(centre))), value)
                << "rule " << static_cast<int>(rule) << ", value " << value;
            // The top step is a single sample of the range and all beyond; the others whole.
            const double middle = value == 255 ? lowest[value] + step / 2 : (lowest[value] + highest[value]) / 2.0;
            EXPECT_LE(std::abs(centre - middle), 0.5) << "rule " << static_cast<int>(rule) << ", value " << value;
        }
    }
    EXPECT_FALSE(PhysicalScaleOf(MappingRule::Quality));
}

struct NodataCase {
    const char* what;
    std::int16_t fill;
    bool unsignedSamples;
    std::optional<std::pair<double, double>> validRange;
    MappingRule rule;
    std::optional<std::uint8_t> nodata;
};

class Nodata : public testing::TestWithParam<NodataCase> {};

TEST_P(Nodata, OnlyWhereNoValidSampleReachesTheFillsValue)
{
    const NodataCase& test = GetParam();
    EXPECT_EQ(UnambiguousNodata(test.fill, test.unsignedSamples, test.validRange, test.rule), test.nodata);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, Nodata,
    testing::Values(
        NodataCase{"ndvi_granule", -3000, false, std::make_pair(-2000.0, 10000.0), MappingRule::Index, 0},
        NodataCase{"ndvi_reaching_minus_10000", -3000, false, std::make_pair(-10000.0, 10000.0), MappingRule::Index,
                   std::nullopt},
        NodataCase{"reflectance_granule", -28672, false, std::make_pair(-100.0, 16000.0), MappingRule::Default,
                   std::nullopt},
        NodataCase{"fill_above_a_range_ending_below_10000", 32767, false, std::make_pair(0.0, 9000.0),
                   MappingRule::Default, 255},
        NodataCase{"every_other_sample_valid", -3000, false, std::nullopt, MappingRule::Index, std::nullopt},
        NodataCase{"unsigned_fill_65535_range_to_9000", -1, true, std::make_pair(0.0, 9000.0), MappingRule::Default,
                   std::nullopt}, // 65535 reads as -1: mapped to 2, as sample 0 is
        NodataCase{"range_bounds_not_whole", -3000, false, std::make_pair(-1999.5, 10000.5), MappingRule::Index, 0}),
    [](const testing::TestParamInfo<NodataCase>& info) { return std::string(info.param.what); });

struct NameCase {
    const char* file;
    ModisName name;
};

class ModisNames : public testing::TestWithParam<NameCase> {};

TEST_P(ModisNames, GiveProductDateTileCollectionAndLayer)
{
    const ModisName name = ParseModisName(GetParam().file), expected = GetParam().name;
    EXPECT_EQ(name.product, expected.product);
    EXPECT_EQ(name.date, expected.date);
    EXPECT_EQ(name.tile, expected.tile);
    EXPECT_EQ(name.collection, expected.collection);
    EXPECT_EQ(name.layer, expected.layer);
}

INSTANTIATE_TEST_SUITE_P(Files, ModisNames,
                         testing::Values(NameCase{"MOD13Q1.A2024001.h13v10.061.2024017123456.hdf",
                                                  {"MOD13Q1", "2024-01-01", "h13v10", "061", ""}},
                                         NameCase{"MOD13Q1.A2024061.h13v10.061.250m_16_days_NDVI.tif",
                                                  {"MOD13Q1", "2024-03-01", "h13v10", "061", "250m 16 days NDVI"}},
                                         NameCase{"MCD43A3.A2023365.h18v04.061.Albedo_BSA_shortwave.tif",
                                                  {"MCD43A3", "2023-12-31", "h18v04", "061", "Albedo BSA shortwave"}},
                                         NameCase{"MOD11B2.A2024366.h14v04.061.2025013155631.hdf",
                                                  {"MOD11B2", "2024-12-31", "h14v04", "061", ""}},
                                         NameCase{"MOD13Q1.A2023366.h13v10.061.x.hdf", {}}, // no 366th day in 2023
                                         NameCase{"ndvi.tif", {}}));

TEST(GdalMetadata, ReadsBackWhatItWrites)
{
    const std::vector<GdalItem> items = {{"PRODUCT", "a < b & \"c\"", -1, ""}, {"SCALE", "0.5", 0, "scale"}};
    const std::string text = GdalMetadataText(items);
    EXPECT_EQ(text, "<GDALMetadata>\n  <Item name=\"PRODUCT\">a &lt; b &amp; &quot;c&quot;</Item>\n"
                    "  <Item name=\"SCALE\" sample=\"0\" role=\"scale\">0.5</Item>\n</GDALMetadata>\n");
    const std::vector<GdalItem> read = ParseGdalMetadata(text);
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, items[i].name);
        EXPECT_EQ(read[i].value, items[i].value);
        EXPECT_EQ(read[i].sample, items[i].sample);
        EXPECT_EQ(read[i].role, items[i].role);
    }
}

} // namespace
