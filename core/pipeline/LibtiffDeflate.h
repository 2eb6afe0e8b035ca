// What the pipeline copies of how libtiff's Deflate codec works inside, in one place
// (RowDeflater compresses by it). The pipeline writes the bytes the library's own row-by-row
// path writes, with less work, by doing what libtiff does inside its Deflate codec: which
// engine (zlib or libdeflate) inflates and deflates a strip, and at which level. That was read
// in the sources of the versions below; with any other version the pipeline leaves Deflate
// data to the library's own path (the row loop), which writes the same bytes however the
// library works inside.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pardovex {

// The versions the copies were written for. The build checks the headers against them; the
// program checks the libtiff it runs with (libdeflate tells its version only to the build).
inline constexpr char kLibtiffVersionLine[] = "LIBTIFF, Version 4.5.0";
inline constexpr int kLibdeflateMajor = 1, kLibdeflateMinor = 14;

// True when the libraries are the versions above (asked once; the tests may override it).
bool DeflateInternalsKnown();

// For the tests: what DeflateInternalsKnown answers from now on; nullopt for the real answer.
void OverrideDeflateInternalsKnown(std::optional<bool> known);

// The engine libtiff inflates a strip with: libdeflate when the strip is asked for whole
// (outputSize bytes, one row being rowBytes), zlib a row at a time, as the plain path reads
// strips of more than one row.
std::uint16_t InflateSubcodec(std::size_t outputSize, std::size_t rowBytes);

// The libdeflate level libtiff compresses a whole one-row Deflate strip of output at, or 0
// when its strips are not compressed that way: its level plus one for 6 to 9, 7 by default.
int WholeStripDeflateLevel(TIFF* output);

// The rows the in-memory image for EncodeStrips has, from firstRow of an image of height rows
// on, for a piece of rows: as many as remain, capped at the piece's strips plus one more, so
// that libtiff sees the rows left at the start of every strip as it does in the output, which
// is what its Deflate codec looks at to pick its engine.
std::uint32_t EncodedImageRows(std::uint32_t height, std::uint32_t firstRow, std::uint32_t rows,
                               std::uint32_t rowsPerStrip);

} // namespace pardovex
