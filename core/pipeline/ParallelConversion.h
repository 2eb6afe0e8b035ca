// The row loop of the conversion for the common layouts, on several cores: pieces of the
// image (whole strips sized in bytes, the tiles of a tile row, or blocks of rows) are decoded,
// mapped and encoded by worker threads, each with the library's own codec on an in-memory TIFF
// handle (or libdeflate called as the library calls it), and the job's own thread writes the
// finished strips in order with TIFFWriteRawStrip and reports one row at a time, in order.
// The file is byte for byte the one the plain row loop writes.
#pragma once

#include "input/InputRaster.h"
#include "mapping/RowMapper.h"
#include "output/FillMask.h"
#include "pardovex/ConversionProgress.h"
#include "pardovex/ConvertStatus.h"

#include <tiffio.h>

#include <optional>

namespace pardovex {

// Converts every row of input into output (whose tags are all set), or returns nothing,
// having touched neither, when the layout is not one this path takes. A GeoTIFF's strips or
// tiles are read by the workers; any other input's rows come a block at a time from ReadRows.
// mask, when not nullptr, is given every row's fill bits (samples equal to maskFill are 0).
std::optional<ConvertStatus> ConvertRowsInParallel(InputRaster& input, TIFF* output, const RowMapper& mapper,
                                                   ConversionProgress& progress, FillMask* mask = nullptr,
                                                   std::int16_t maskFill = 0);

} // namespace pardovex
