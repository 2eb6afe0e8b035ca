// Text bound for the terminal, file names above all: nothing in it may move the cursor,
// clear the screen, reorder what is shown or split a line.
#pragma once

#include <string>
#include <string_view>

// Writes as escapes every control character (\n, \t, \r, \xHH for the other C0 bytes and DEL),
// every byte that is not part of valid UTF-8 (\xHH), the C1 controls, the line and paragraph
// separators and the bidirectional controls (\u0085, \u202E...), and the backslash itself
// (\\), so that the escaped text still names exactly one file.
std::string ForTerminal(std::string_view text);
