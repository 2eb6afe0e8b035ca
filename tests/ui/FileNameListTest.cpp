// Several file names in one box.
#include "FileNameList.h"
#include "FileDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the text form that lets one box hold several file names: splitting it into names, writing
// names back as text, and resolving typed names against a folder. SplitFileNames returns a status
// and fills a vector, and QuotedFileNames is its inverse for names that contain no quote.
// ResolveTypedFileNames takes a well-formed list name by name and treats other text as a single
// name.
struct SplitCase {
    const char* name;
    const char* text;
    FileNameListStatus status;
    std::vector<std::string> names; // when Ok
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitFileNamesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFileNamesTest, TheBoxStandsForTheseNames)
{
    const SplitCase& c = GetParam();
    // Starts with an entry so that the comparison below shows the vector is replaced rather than
    // appended to.
    std::vector<CString> names{CString("left over")};
    ASSERT_EQ(SplitFileNames(CString(c.text), names), c.status);
    std::vector<std::string> found;
    for (const CString& name : names)
        found.push_back(name.Str());
    // A refused text must leave the vector empty: for "a.tif" "b.tif with its last quote missing,
    // the a.tif already read may not remain.
    EXPECT_EQ(found, c.status == FileNameListStatus::Ok ? c.names : std::vector<std::string>());
}

using S = FileNameListStatus;
// Text counts as a list only if its first character after blanks is a quote, so a quote further in
// belongs to the name and the blanks around an unquoted name are kept. An empty box is one empty
// name, yet an empty pair of quotes within a list is an error.
INSTANTIATE_TEST_SUITE_P(
    Boxes, SplitFileNamesTest,
    ::testing::Values(SplitCase{"OneNameAsWritten", "/dados/ação NDVI.tif", S::Ok, {"/dados/ação NDVI.tif"}},
                      SplitCase{"OneNameKeepsItsSpaces", " a.tif ", S::Ok, {" a.tif "}},
                      SplitCase{"AQuoteInsideOneNameIsItsOwn", "/dados/a\"b.tif", S::Ok, {"/dados/a\"b.tif"}},
                      SplitCase{"EmptyIsOneEmptyName", "", S::Ok, {""}},
                      SplitCase{"OneQuotedName", "\"/dados/a b.tif\"", S::Ok, {"/dados/a b.tif"}},
                      SplitCase{
                          "TwoNames", "\"/dados/a.tif\" \"/dados/b c.tif\"", S::Ok, {"/dados/a.tif", "/dados/b c.tif"}},
                      SplitCase{"SpacesAndTabsAround", "  \"a.tif\"\t \"b.tif\"  ", S::Ok, {"a.tif", "b.tif"}},
                      SplitCase{"UnbalancedAtTheEnd", "\"a.tif\" \"b.tif", S::UnbalancedQuote, {}},
                      SplitCase{"UnbalancedAlone", "\"a.tif", S::UnbalancedQuote, {}},
                      SplitCase{"NameOutsideQuotes", "\"a.tif\" b.tif", S::TextOutsideQuotes, {}},
                      SplitCase{"NamesNotApart", "\"a.tif\"\"b.tif\"", S::TextOutsideQuotes, {}},
                      SplitCase{"TextRightAfterAQuote", "\"a.tif\"x", S::TextOutsideQuotes, {}},
                      SplitCase{"EmptyQuotedName", "\"a.tif\" \"\"", S::TextOutsideQuotes, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuotedFileNames, EachInQuotesApartBySpacesAndBackAgain)
{
    const std::vector<CString> names{CString("/dados/a b.tif"), CString("/dados/ç.tif")};
    CString text("unchanged");
    ASSERT_TRUE(QuotedFileNames(names, text));
    EXPECT_EQ(text, "\"/dados/a b.tif\" \"/dados/ç.tif\"");
    std::vector<CString> back;
    ASSERT_EQ(SplitFileNames(text, back), FileNameListStatus::Ok);
    EXPECT_EQ(back, names);

    // Resets the marker to show that a refusal leaves the output text alone. One name with a quote
    // is enough to refuse the whole list.
    text = CString("unchanged");
    EXPECT_FALSE(QuotedFileNames({CString("a.tif"), CString("b\"c.tif")}, text));
    EXPECT_EQ(text, "unchanged");
}

// What a chooser that takes several files makes of its name box.
TEST(ResolveTypedFileNames, QuotedNamesEachInTheFolderAnyOtherTextOne)
{
    // Each quoted name is resolved by itself: ../b c.tif climbs out of /dados to /b c.tif, and the
    // absolute /x/d.tif ignores the folder.
    const struct {
        const char* typed;
        std::vector<CString> paths;
    } cases[] = {
        {"\"a.tif\" \"../b c.tif\" \"/x/d.tif\"", {"/dados/a.tif", "/b c.tif", "/x/d.tif"}},
        {"\"a.tif\"", {"/dados/a.tif"}},
        {"a b.tif", {"/dados/a b.tif"}},
        // Not a list: the text is one name, as the chooser took it before.
        {"\"a.tif\" \"b.tif", {"/dados/\"a.tif\" \"b.tif"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveTypedFileNames(CString("/dados"), CString(c.typed)), c.paths) << c.typed;
}

} // namespace
