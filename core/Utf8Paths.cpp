/*
 * Forwards the namespace's UTF-8 path conversions, both ways, to the global functions.
 */
#include "pardovex/Utf8Paths.h"

#include "PathText.h"

namespace pardovex {

std::filesystem::path PathFromUtf8(std::string_view text)
{
    return ::PathFromUtf8(text);
}

std::string Utf8Path(const std::filesystem::path& path)
{
    return ::Utf8Path(path);
}

} // namespace pardovex
