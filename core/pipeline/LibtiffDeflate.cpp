/*
 * Answers the questions about libtiff's Deflate codec on which byte-identical output depends:
 * whether the library is the known version, which engine inflates a strip, at which level a
 * one-row strip is compressed, and how many rows an in-memory image must claim. The answers hold
 * for the known version, so DeflateInternalsKnown is the condition for relying on the other
 * functions.
 */
#include "pipeline/LibtiffDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <string_view>

namespace pardovex {

// The build says when the headers it compiled against are others (CMakeLists.txt).
#ifndef PARDOVEX_DEFLATE_INTERNALS_UNCHECKED
static_assert(LIBDEFLATE_VERSION_MAJOR == kLibdeflateMajor && LIBDEFLATE_VERSION_MINOR == kLibdeflateMinor,
              "libdeflate's version differs from the one the build checked");
#endif

namespace {

// -1: not overridden; else 0 or 1.
std::atomic<int> g_override{-1};

bool VersionsMatch()
{
#ifdef PARDOVEX_DEFLATE_INTERNALS_UNCHECKED
    return false;
#else
    const std::string_view version = TIFFGetVersion();
    const std::string_view expected = kLibtiffVersionLine;
    return version.substr(0, version.find('\n')) == expected;
#endif
}

} // namespace

bool DeflateInternalsKnown()
{
    // The real answer is worked out once and kept apart from the override, so clearing the
    // override brings it back.
    static const bool known = VersionsMatch();
    const int forced = g_override.load(std::memory_order_relaxed);
    return forced < 0 ? known : forced == 1;
}

void OverrideDeflateInternalsKnown(std::optional<bool> known)
{
    g_override.store(known ? (*known ? 1 : 0) : -1, std::memory_order_relaxed);
}

std::uint16_t InflateSubcodec(std::size_t outputSize, std::size_t rowBytes)
{
    // With rows of 1000 bytes, a request for 1000 gives libdeflate and one for 8000 gives zlib.
    return outputSize > rowBytes ? DEFLATE_SUBCODEC_ZLIB : DEFLATE_SUBCODEC_LIBDEFLATE;
}

int WholeStripDeflateLevel(TIFF* output)
{
    // TIFFGetField leaves a variable untouched when the tag is not set, so these starting values
    // are ones that fail the test below.
    std::uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE;
    std::uint32_t rowsPerStrip = 0;
    int quality = -1, subcodec = -1;
    TIFFGetField(output, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(output, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The compression is tested first because the quality and subcodec tags exist only while the
    // Deflate codec is set up. Quality -1 gives level 7, 6 gives 7, 9 gives 10, and 5 stays 5.
    if ((compression == COMPRESSION_DEFLATE || compression == COMPRESSION_ADOBE_DEFLATE) && rowsPerStrip == 1 &&
        TIFFGetFieldDefaulted(output, TIFFTAG_PREDICTOR, &predictor) && predictor == PREDICTOR_NONE &&
        TIFFGetField(output, TIFFTAG_ZIPQUALITY, &quality) &&
        TIFFGetField(output, TIFFTAG_DEFLATE_SUBCODEC, &subcodec) && subcodec == DEFLATE_SUBCODEC_LIBDEFLATE)
        return quality == -1 ? 7 : quality >= 6 && quality <= 9 ? quality + 1 : quality;
    return 0;
}

std::uint32_t EncodedImageRows(std::uint32_t height, std::uint32_t firstRow, std::uint32_t rows,
                               std::uint32_t rowsPerStrip)
{
    // firstRow must not exceed height, or the subtraction wraps. For a piece of 16 rows in strips
    // of 8, 100 remaining rows give 24 and 10 remaining rows give 10.
    const std::uint64_t remaining = height - firstRow;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, std::uint64_t{rows} + rowsPerStrip));
}

} // namespace pardovex
