#include "Georeferencing.h"

#include <geotiffio.h>
#include <xtiffio.h>
// The key set's private record; see CopyGeoreferencing.
#include <geo_tiffp.h>
#include <geo_keyp.h>

#include <cstdint>

namespace {

// Copied in the library's counted form: a 16-bit count, then the doubles.
constexpr ttag_t kModelTags[] = {
    TIFFTAG_GEOTIEPOINTS,
    TIFFTAG_GEOPIXELSCALE,
    TIFFTAG_GEOTRANSMATRIX,
};

} // namespace

void CopyGeoreferencing(TIFF* input, TIFF* output)
{
    GTIF* keys = GTIFNew(input);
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
