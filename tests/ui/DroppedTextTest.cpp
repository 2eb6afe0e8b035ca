// What a drop onto a path box carries, as file managers and editors send it.
#include "DroppedText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct DropCase {
    const char* name;
    const char* text;
    std::optional<std::string> path; // nothing: the drop is refused
};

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

} // namespace
