/*
 * Pins down how 16-bit samples become 8-bit outputs and how a file path selects the rule that does
 * it. Chosen samples go through both MapSample and a MappingTable against fixed outputs; wider
 * sweeps then count how many samples share an output and compare the table with MapSample over the
 * full 16-bit range. Path cases check ChooseMappingRule, and a last test checks the letter
 * matching of HasLettersOf. The tests share no state, so they can run in any order.
 */
#include "mapping/SampleMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pardovex;

namespace {

// Keep sample within -32768..32767: the test casts it to 16 bits, and a larger value would
// silently become another sample.
struct SampleCase {
    MappingRule rule;
    int sample;
    int expected;
};

class TellingValues : public testing::TestWithParam<SampleCase> {};

TEST_P(TellingValues, MapToTheDocumentedOutput)
{
    const SampleCase& c = GetParam();
    EXPECT_EQ(MapSample(c.rule, static_cast<std::int16_t>(c.sample)), c.expected) << "sample " << c.sample;
    EXPECT_EQ(MappingTable(c.rule)(static_cast<std::int16_t>(c.sample)), c.expected) << "sample " << c.sample;
}

INSTANTIATE_TEST_SUITE_P(
    Index, TellingValues,
    testing::Values(SampleCase{MappingRule::Index, -3000, 0}, SampleCase{MappingRule::Index, -2999, 89},
                    SampleCase{MappingRule::Index, -10000, 0}, SampleCase{MappingRule::Index, -9922, 0},
                    SampleCase{MappingRule::Index, -9921, 1}, SampleCase{MappingRule::Index, 0, 127},
                    SampleCase{MappingRule::Index, 9999, 254}, SampleCase{MappingRule::Index, 10000, 255},
                    // These two depend on rounding to double after each step.
                    SampleCase{MappingRule::Index, -2000, 102}, SampleCase{MappingRule::Index, -6000, 51},
                    // Beyond the formula's 0..255 the result is clamped, never wrapped.
                    SampleCase{MappingRule::Index, -10079, 0}, SampleCase{MappingRule::Index, -32768, 0},
                    SampleCase{MappingRule::Index, 10079, 255}, SampleCase{MappingRule::Index, 32767, 255}));

// Output 1 starts at -60 and output 255 at 9900, so 254 steps share 9960 samples, about 39.2 each.
INSTANTIATE_TEST_SUITE_P(
    Default, TellingValues,
    testing::Values(SampleCase{MappingRule::Default, -32768, 0}, SampleCase{MappingRule::Default, -101, 0},
                    SampleCase{MappingRule::Default, -100, 0}, SampleCase{MappingRule::Default, -61, 0},
                    SampleCase{MappingRule::Default, -60, 1}, SampleCase{MappingRule::Default, -22, 1},
                    SampleCase{MappingRule::Default, -21, 2}, SampleCase{MappingRule::Default, 0, 2},
                    SampleCase{MappingRule::Default, 17, 2}, SampleCase{MappingRule::Default, 18, 3},
                    SampleCase{MappingRule::Default, 56, 3}, SampleCase{MappingRule::Default, 9861, 254},
                    SampleCase{MappingRule::Default, 9899, 254}, SampleCase{MappingRule::Default, 9900, 255},
                    SampleCase{MappingRule::Default, 9940, 255}, SampleCase{MappingRule::Default, 10000, 255},
                    SampleCase{MappingRule::Default, 10001, 255}, SampleCase{MappingRule::Default, 32767, 255}));

// The cases fit keeping the bits 0x000C and multiplying by 8: 0x0F0C leaves 12, which gives 96.
// Negative samples count by their bit pattern: -1 has both bits set, -32768 neither.
INSTANTIATE_TEST_SUITE_P(
    Quality, TellingValues,
    testing::Values(SampleCase{MappingRule::Quality, 0x0004, 32}, SampleCase{MappingRule::Quality, 0x0008, 64},
                    SampleCase{MappingRule::Quality, 0x000C, 96}, SampleCase{MappingRule::Quality, 0x0003, 0},
                    SampleCase{MappingRule::Quality, -1, 96}, SampleCase{MappingRule::Quality, 0x0F0C, 96},
                    SampleCase{MappingRule::Quality, -32768, 0}));

// Each output step of the two linear rules covers the documented number of sample values.
TEST(MappingSteps, CoverTheDocumentedRanges)
{
    struct Rule {
        MappingRule rule;
        int first, last, shortest, longest;
    };
    for (const Rule& r :
         {Rule{MappingRule::Index, -10000, 10000, 78, 79}, Rule{MappingRule::Default, -100, 10000, 39, 40}}) {
        std::vector<int> width(256, 0);
        for (int s = r.first; s <= r.last; ++s) {
            // The fill value lies inside the step of output 89.
            bool fill = r.rule == MappingRule::Index && s == -3000;
            // Output 89 spans -3019 to -2942, 78 samples with the fill among them. Counted under
            // its real output 0, the fill would leave 77 there, below the shortest step allowed.
            ++width[fill ? 89 : MapSample(r.rule, static_cast<std::int16_t>(s))];
        }
        // The end outputs stay out because the range cuts them: 255 gets one sample under Index
        // (10000) but 101 under Default (9900 to 10000).
        for (int value = 1; value <= 254; ++value) {
            EXPECT_GE(width[value], r.shortest) << "output " << value;
            EXPECT_LE(width[value], r.longest) << "output " << value;
        }
    }
}

// The table must agree with the arithmetic for every one of the 65,536 samples, and the
// arithmetic with a plain evaluation in doubles (which a fused multiply-add would break).
TEST(MappingTable, AgreesWithTheArithmeticEverywhere)
{
    for (MappingRule rule : {MappingRule::Index, MappingRule::Quality, MappingRule::Default}) {
        MappingTable table(rule);
        std::vector<std::int16_t> row(65536);
        std::vector<std::uint8_t> mapped(65536);
        for (int i = 0; i < 65536; ++i)
            row[i] = static_cast<std::int16_t>(i - 32768);
        table.MapRow(row.data(), mapped.data(), row.size());
        for (int i = 0; i < 65536; ++i)
            ASSERT_EQ(mapped[i], MapSample(rule, row[i])) << "sample " << row[i];
    }
    for (int s = -10000; s <= 10000; ++s) {
        // The plain formula would give 89 for the fill, where MapSample gives 0.
        if (s == -3000)
            continue;
        // Each volatile store forces the intermediate to a double, so the compiler cannot fuse the
        // multiplication with the addition or carry extra precision into the next step.
        volatile double scaled = s * 0.0001;
        volatile double shifted = scaled + 1.0;
        volatile double stretched = shifted * 127.5;
        ASSERT_EQ(MapSample(MappingRule::Index, static_cast<std::int16_t>(s)), static_cast<int>(std::trunc(stretched)));
    }
}

struct PathCase {
    const char* path;
    MappingRule expected;
};

class RuleChoice : public testing::TestWithParam<PathCase> {};

TEST_P(RuleChoice, FollowsTheLettersOfThePath)
{
    EXPECT_EQ(ChooseMappingRule(GetParam().path), GetParam().expected) << GetParam().path;
}

// Letters count wherever they stand in the path, folders and drive included. The EVI path has no N
// yet still gets Index, and the C: drive supplies the C that makes banda_Q1 Quality, while on D:
// it falls to Default.
INSTANTIATE_TEST_SUITE_P(Paths, RuleChoice,
                         testing::Values(PathCase{"D:\\dados\\VIN.tif", MappingRule::Index}, // the drive supplies the D
                                         PathCase{"C:\\dados\\VIN.tif", MappingRule::Default},
                                         PathCase{"/dados/MOD13Q1_NDVI.tif", MappingRule::Index},
                                         PathCase{"/dados/MOD13Q1_EVI.tif", MappingRule::Index},
                                         PathCase{"D:\\VI\\NOVO.tif", MappingRule::Index},
                                         PathCase{"c:\\modis\\ndvi.tif", MappingRule::Default},
                                         PathCase{"C:\\dados\\banda_Q1.tif", MappingRule::Quality},
                                         PathCase{"D:\\dados\\banda_Q1.tif", MappingRule::Default},
                                         PathCase{"/dados/qc_250m.tif", MappingRule::Quality},
                                         PathCase{"/dados/NDVI_qc.tif", MappingRule::Index}, // first match wins
                                         PathCase{"", MappingRule::Default}));

TEST(LetterTest, IsMembershipNotSubstring)
{
    EXPECT_TRUE(HasLettersOf("IVDN", "NDVI"));
    EXPECT_TRUE(HasLettersOf("NDVI", "NDVII"));
    EXPECT_FALSE(HasLettersOf("ndvi", "NDVI"));
    EXPECT_TRUE(HasLettersOf("anything", ""));
    EXPECT_FALSE(HasLettersOf("", "tif"));
}

} // namespace
