// What a drop onto a path box carries, as file managers and editors send it.
#include "DroppedText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Feeds dropped text to the functions that turn it into one path, a list of paths, or the text a
// box shows, with nullopt standing for refusal. Two tables drive the checks: each row is a named
// case, and the suite's one test body passes its text along with the machine name "estacao". The
// first table looks at the first file alone; the second wants the whole list and the box text made
// from it. Rows share no state, so they can be added or reordered freely.
struct DropCase {
    const char* name;
    const char* text;
    std::optional<std::string> path; // nothing: the drop is refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DropCase. Without it a failing row would be reported as a dump of the struct's bytes.
void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

class DroppedTextTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppedTextTest, TheFirstFileIsItsDecodedPath)
{
    const DropCase& c = GetParam();
    EXPECT_EQ(DroppedFilePath(c.text, "estacao"), c.path);
}

// The lambda makes each row's name part of a test name, so names must be unique and free of spaces
// and punctuation. Escapes need exactly two hex digits in either case: %C3%A7 and %c3%a7 both give
// ç. The %-1 and %0x41 rows are there because number parsers such as strtol accept a sign or a 0x
// prefix. %00 is refused since a NUL would cut the path short as a C string.
INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedTextTest,
    ::testing::Values(DropCase{"EmptyHost", "file:///dados/MOD13Q1_NDVI.tif\r\n", "/dados/MOD13Q1_NDVI.tif"},
                      DropCase{"PercentEncodedNonAscii", "file:///dados/%C3%A7%C3%A3o_NDVI.tif", "/dados/ção_NDVI.tif"},
                      DropCase{"RawNonAsciiKept", "file:///dados/ação.tif", "/dados/ação.tif"},
                      DropCase{"EscapedSpacePercentAndHash", "file:///a%20b/100%25%23.tif", "/a b/100%#.tif"},
                      DropCase{"LowerCaseEscapes", "file:///%c3%a7.tif", "/ç.tif"},
                      DropCase{"Localhost", "file://localhost/dados/x.tif", "/dados/x.tif"},
                      DropCase{"ThisMachineByName", "file://ESTACAO/dados/x.tif", "/dados/x.tif"},
                      DropCase{"AnotherMachineRefused", "file://servidor/dados/x.tif", std::nullopt},
                      DropCase{"ShortForm", "file:/dados/x.tif", "/dados/x.tif"},
                      DropCase{"SchemeInCapitals", "FILE:///dados/x.tif", "/dados/x.tif"},
                      DropCase{"SeveralFilesTheFirst", "file:///a.tif\r\nfile:///b.tif\r\n", "/a.tif"},
                      DropCase{"CommentsSkipped", "# dragged from a file manager\r\nfile:///a.tif\r\n", "/a.tif"},
                      DropCase{"BareLineEnds", "file:///a.tif\nfile:///b.tif\n", "/a.tif"},
                      DropCase{"QueryAndFragmentEndThePath", "file:///a.tif?x#y", "/a.tif"},
                      DropCase{"PlainPath", "/dados/ação NDVI.tif", "/dados/ação NDVI.tif"},
                      DropCase{"PlainPathFirstLine", "/a.tif\n/b.tif\n", "/a.tif"},
                      DropCase{"PlainRelativeText", "dados/x.tif", "dados/x.tif"},
                      DropCase{"PlainTildePath", "~/dados/x.tif", "~/dados/x.tif"},
                      DropCase{"WebAddressRefused", "https://example.org/x.tif", std::nullopt},
                      DropCase{"OtherSchemeRefused", "smb://servidor/dados/x.tif", std::nullopt},
                      DropCase{"TrashRefused", "trash:///x.tif", std::nullopt},
                      DropCase{"BrokenEscapeRefused", "file:///a%zz.tif", std::nullopt},
                      DropCase{"TruncatedEscapeRefused", "file:///a%C", std::nullopt},
                      DropCase{"SignedEscapeRefused", "file:///a%-1.tif", std::nullopt},
                      DropCase{"EscapeWithPrefixRefused", "file:///a%0x41.tif", std::nullopt},
                      DropCase{"EscapedNulRefused", "file:///a%00b.tif", std::nullopt},
                      DropCase{"FileUriWithoutPathRefused", "file://localhost", std::nullopt},
                      DropCase{"EmptyRefused", "", std::nullopt},
                      DropCase{"OnlyCommentsAndBlankLinesRefused", "#x\r\n\r\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct DropListCase {
    const char* name;
    const char* text;
    std::optional<std::vector<std::string>> paths; // nothing: the drop is refused
    // Kept apart from paths because a list can be accepted and still have no text for the box, as
    // the row with a quote in one of several names shows.
    std::optional<std::string> boxText;
};

void PrintTo(const DropListCase& c, std::ostream* os)
{
    *os << c.name;
}

class DroppedListTest : public ::testing::TestWithParam<DropListCase> {};

// Every file of a list, or none; what the box then shows.
TEST_P(DroppedListTest, AllTheFilesOrNothing)
{
    const DropListCase& c = GetParam();
    EXPECT_EQ(DroppedFilePaths(c.text, "estacao"), c.paths);
    EXPECT_EQ(DroppedBoxText(c.text, "estacao"), c.boxText);
}

// What comes first decides how the rest is read: /a.tif followed by a URI yields just /a.tif,
// whereas a URI followed by /b.tif refuses the whole drop. One path is shown bare even with a
// space in it; several are each quoted, one space apart, in the order dropped and not sorted.
INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedListTest,
    ::testing::Values(
        DropListCase{"OneFileIsItsPath", "file:///a%20b.tif\r\n", std::vector<std::string>{"/a b.tif"}, "/a b.tif"},
        DropListCase{"SeveralInTheirOrder", "# x\r\nfile:///b.tif\r\nfile://localhost/a%C3%A7.tif\r\n\r\nfile:/c.tif",
                     std::vector<std::string>{"/b.tif", "/aç.tif", "/c.tif"}, "\"/b.tif\" \"/aç.tif\" \"/c.tif\""},
        DropListCase{"OneNotALocalFileRefusesAll", "file:///a.tif\r\nhttps://example.org/b.tif\r\n", std::nullopt,
                     std::nullopt},
        DropListCase{"AnotherMachinesFileRefusesAll", "file:///a.tif\nfile://servidor/b.tif\n", std::nullopt,
                     std::nullopt},
        DropListCase{"APlainLineAmongURIsRefusesAll", "file:///a.tif\n/b.tif\n", std::nullopt, std::nullopt},
        DropListCase{"PlainTextIsItsFirstLine", "/a.tif\nfile:///b.tif\n", std::vector<std::string>{"/a.tif"},
                     "/a.tif"},
        // The list form cannot carry a quote: such a drop of several changes nothing.
        DropListCase{"AQuoteInOneOfSeveral", "file:///a.tif\nfile:///b%22c.tif\n",
                     std::vector<std::string>{"/a.tif", "/b\"c.tif"}, std::nullopt},
        DropListCase{"EmptyRefused", "", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
