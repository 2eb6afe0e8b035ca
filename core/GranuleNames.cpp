/*
 * Makes a field's output file name from the granule's name and the field's selector. For example,
 * "A.HDF" with "G:F 1" loses its extension, is joined as "A.G:F 1" and ends as "A.G_F_1.tif".
 */
#include "pardovex/Granule.h"

#include "PathText.h"

#include <cctype>
#include <string_view>

namespace pardovex {

namespace {

bool CannotBeInFileName(char c)
{
    // Taken as unsigned, since UTF-8 bytes from 0x80 up could otherwise be negative and count as
    // control characters.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f || std::string_view(" <>:\"/\\|?*").find(c) != std::string_view::npos;
}

} // namespace

std::string FieldOutputName(const std::filesystem::path& granule, const std::string& selector)
{
    std::string base = Utf8Path(granule.filename());
    if (base.size() > 4) {
        std::string extension = base.substr(base.size() - 4);
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".hdf")
            base.resize(base.size() - 4);
    }
    std::string name = base + "." + selector;
    for (char& c : name)
        if (CannotBeInFileName(c))
            c = '_';
    return name + ".tif";
}

} // namespace pardovex
