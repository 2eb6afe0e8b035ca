#include "PathText.h"

#include "WideText.h"

// The system's own conversions, which put U+FFFD for bytes that are not UTF-8 (a list file in
// the ANSI code page, say) and for halves of UTF-16 pairs, where the standard library's
// would throw: such a name then names a file that is not there, and the job says so.
std::filesystem::path PathFromUtf8(std::string_view text)
{
    return std::filesystem::path(WideFromUtf8(std::string(text)));
}

std::string Utf8Path(const std::filesystem::path& path)
{
    return Utf8FromWide(path.native());
}
