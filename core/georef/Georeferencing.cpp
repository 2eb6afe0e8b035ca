#include "georef/Georeferencing.h"

#include <geotiffio.h>
#include <xtiffio.h>
// The key set's private record; see CopyGeoreferencing. geo_keyp.h needs geo_tiffp.h first.
#include <geo_tiffp.h>

#include <geo_keyp.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace pardovex {

namespace {

// The library's own report, in one write.
void ReportWholeLine(GTIF*, int level, const char* format, ...)
{
    char line[1024];
    int used = std::snprintf(line, sizeof line, "%s", level == LIBGEOTIFF_WARNING ? "Warning: " : "Error: ");
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + used, sizeof line - used - 1, format, arguments);
    va_end(arguments);
    std::size_t length = std::strlen(line);
    line[length] = '\n';
    ssize_t written = write(STDERR_FILENO, line, length + 1);
    (void)written; // nothing to do about a closed standard error stream
}

// Copied in the library's counted form: a 16-bit count, then the doubles.
constexpr ttag_t kModelTags[] = {
    TIFFTAG_GEOTIEPOINTS,
    TIFFTAG_GEOPIXELSCALE,
    TIFFTAG_GEOTRANSMATRIX,
};

} // namespace

GTIF* NewKeySet(TIFF* tiff)
{
    return GTIFNewEx(tiff, ReportWholeLine, nullptr);
}

bool HasEmptyKeyDirectory(TIFF* tiff)
{
    std::uint16_t count = 0;
    std::uint16_t* values = nullptr;
    return TIFFGetField(tiff, TIFFTAG_GEOKEYDIRECTORY, &count, &values) && (count == 0 || !values);
}

bool CanMakeKeySet(TIFF* tiff)
{
    GTIF* keys = NewKeySet(tiff);
    if (!keys)
        return false;
    GTIFFree(keys);
    return true;
}

void CopyGeoreferencing(TIFF* input, TIFF* output)
{
    // The output has no directory yet: a key set made on it is the blank one.
    GTIF* keys = NewKeySet(HasEmptyKeyDirectory(input) ? output : input);
    if (!keys)
        return;

    for (ttag_t tag : kModelTags) {
        std::uint16_t count = 0;
        double* values = nullptr;
        if (TIFFGetField(input, tag, &count, &values) && values)
            TIFFSetField(output, tag, count, values);
    }

    // The public API offers no way to write one file's key set into another, so the key
    // set read from the input is pointed at the output (its private record) and marked
    // modified, which makes GTIFWriteKeys write every key, even when there are none.
    keys->gt_tif = output;
    keys->gt_flags |= FLAG_FILE_MODIFIED;
    GTIFWriteKeys(keys);
    GTIFFree(keys);
}

} // namespace pardovex
