// What reaches the terminal of a file name: nothing that acts on the terminal, and nothing
// lost, so that the escaped text names exactly one file.
#include "TerminalText.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, EscapesWhatActsOnTheTerminalAndKeepsTheRest)
{
    const std::pair<std::string, std::string> cases[] = {
        {"saída/ação çãõé 日本.tif", "saída/ação çãõé 日本.tif"}, // valid UTF-8 as it is
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[2J\x1b]0;título\a", "\\x1B[2J\\x1B]0;título\\x07"}, // clear screen, window title
        {std::string("nul\0x\x7f", 6), "nul\\x00x\\x7F"},
        {"c:\\x1B", "c:\\\\x1B"}, // a backslash cannot fake an escape
        {"\xc2\x9b"
         "2J \xc2\x85",
         "\\u009B2J \\u0085"}, // C1 controls: CSI, NEL
        {"\xe2\x80\xae"
         "fit.exe \xe2\x80\xa8",
         "\\u202Efit.exe \\u2028"}, // right-to-left override, line separator
        {"\x9b"
         "2J",
         "\\x9B2J"},                                                               // CSI of 8-bit terminals, not UTF-8
        {"\xff\xfe\xc3", "\\xFF\\xFE\\xC3"},                                       // invalid and cut sequences
        {"\xc0\xaf \xe0\x80\xaf", "\\xC0\\xAF \\xE0\\x80\\xAF"},                   // overlong forms of '/'
        {"\xed\xa0\x80 \xf4\x90\x80\x80", "\\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"}, // surrogate, past U+10FFFF
        {"\xf0\x9f\x8c\x8e", "\xf0\x9f\x8c\x8e"},                                  // four-byte character
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(ForTerminal(raw), shown) << testing::PrintToString(raw);
}

} // namespace
