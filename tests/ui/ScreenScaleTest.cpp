// Where the dialogs' scale comes from, in the order the desktop's settings take precedence.
#include "ScreenScale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how one scale is picked from several optional settings, and how the Xft.dpi value is read
// out of resource text. Rows fill ScaleSources by position: the program's own scale, the GDK
// scale, the resource text, then the physical density. The first usable setting decides, and an
// unusable one falls through to the next.
struct ScaleCase {
    const char* name;
    ScaleSources sources;
    double scale;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScreenScaleTest, TheFirstSensibleSettingDecides)
{
    EXPECT_DOUBLE_EQ(ChooseScreenScale(GetParam().sources), GetParam().scale);
}

// The wanted line sits between two others, so a reader must find it mid-text; 192 / 96 gives scale
// 2.
const std::string kXft192 = "Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n";

// Physical density is rounded to quarters and capped: 165 / 96 = 1.72 becomes 1.75, and 600 / 96 =
// 6.25 becomes 4. An Xft.dpi of 72 is passed over, so the physical 192 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Sources, ScreenScaleTest,
    ::testing::Values(ScaleCase{"NothingKnown", {}, 1}, ScaleCase{"OrdinaryMonitor", {{}, {}, {}, 108}, 1},
                      ScaleCase{"HighDensityScreen", {{}, {}, {}, 192.6}, 2},
                      ScaleCase{"PhysicalRoundedToAQuarter", {{}, {}, {}, 165}, 1.75},
                      ScaleCase{"PhysicalAtMostFour", {{}, {}, {}, 600}, 4},
                      ScaleCase{"XftDpiOverPhysical", {{}, {}, kXft192, 96}, 2},
                      ScaleCase{"XftDpiFractional", {{}, {}, std::string("Xft.dpi: 144\n"), 96}, 1.5},
                      ScaleCase{"XftDpiBelow96Ignored", {{}, {}, std::string("Xft.dpi: 72\n"), 192}, 2},
                      ScaleCase{"ResourcesWithoutXftDpi", {{}, {}, std::string("Xcursor.size: 24\n"), 96}, 1},
                      ScaleCase{"GdkScaleOverXftDpi", {{}, std::string("1"), kXft192, 192}, 1},
                      ScaleCase{"GdkScaleTwo", {{}, std::string("2"), {}, 96}, 2},
                      ScaleCase{"GdkScaleMustBeWhole", {{}, std::string("1.5"), {}, 96}, 1},
                      ScaleCase{"GdkScaleNonsenseIgnored", {{}, std::string("grande"), kXft192, 96}, 2},
                      ScaleCase{"OwnScaleOverEverything", {std::string("1.25"), std::string("2"), kXft192, 192}, 1.25},
                      ScaleCase{"OwnScaleOne", {std::string("1"), {}, {}, 192}, 1},
                      ScaleCase{"OwnScaleOutOfRangeIgnored", {std::string("10"), std::string("2"), {}, 96}, 2},
                      ScaleCase{"OwnScaleWithSpaces", {std::string(" 2 "), {}, {}, 96}, 2},
                      ScaleCase{"OwnScaleTrailingTextIgnored", {std::string("2x"), {}, {}, 96}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The key must match from the line's start up to the colon, so *Xft.dpi and Xft.dpiX yield
// nothing. A last line without a newline still counts.
TEST(XftDpiTest, ReadsOnlyItsOwnLine)
{
    EXPECT_EQ(XftDpi(kXft192), 192);
    EXPECT_EQ(XftDpi("Xft.dpi:\t96"), 96);
    EXPECT_EQ(XftDpi("*Xft.dpi: 192\n"), std::nullopt);
    EXPECT_EQ(XftDpi("Xft.dpiX: 192\n"), std::nullopt);
    EXPECT_EQ(XftDpi(""), std::nullopt);
}

} // namespace
