// The system chooser's answer for one file and for several, as Windows leaves it.
#include "ChooserList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One answer of the chooser and the paths it must be split into; the name labels the case in the
// test's output.
struct ChooserBufferCase {
    const char* name;
    std::wstring buffer; // as GetOpenFileNameW leaves it, NULs included
    std::vector<std::wstring> paths;
};

void PrintTo(const ChooserBufferCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChooserBufferTest : public ::testing::TestWithParam<ChooserBufferCase> {};

TEST_P(ChooserBufferTest, TheChooserAnswerIsThesePaths)
{
    EXPECT_EQ(PathsFromChooserBuffer(GetParam().buffer), GetParam().paths);
}

using namespace std::string_literals;
// The s suffix keeps each literal's full length, inner NULs included; a plain pointer would end at
// the first NUL and leave only the folder. A folder and a name are joined by one backslash:
// "C:\dados" and "a.tif" give "C:\dados\a.tif", while "D:\" already ends in one and gets no
// second.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChooserBufferTest,
    ::testing::Values(
        ChooserBufferCase{"OneFileIsItsFullPath", L"C:\\dados\\a b.tif\0\0\0\0"s, {L"C:\\dados\\a b.tif"}},
        ChooserBufferCase{"SeveralAreTheFolderAndNames",
                          L"C:\\dados\0a.tif\0b \u00e7.tif\0\0\0"s,
                          {L"C:\\dados\\a.tif", L"C:\\dados\\b \u00e7.tif"}},
        ChooserBufferCase{"ADriveRootHasItsSeparator", L"D:\\\0a.tif\0b.tif\0\0"s, {L"D:\\a.tif", L"D:\\b.tif"}},
        ChooserBufferCase{"ANetworkFolder",
                          L"\\\\servidor\\dados\0a.hdf\0b.hdf\0\0"s,
                          {L"\\\\servidor\\dados\\a.hdf", L"\\\\servidor\\dados\\b.hdf"}},
        ChooserBufferCase{
            "ABufferFilledToItsEndWithoutTheLastNul", L"C:\\d\0a.tif\0b.tif"s, {L"C:\\d\\a.tif", L"C:\\d\\b.tif"}},
        ChooserBufferCase{"EmptyIsNothing", L"\0\0"s, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
