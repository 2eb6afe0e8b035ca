// pardovex-make-large PATH WIDTH HEIGHT ROWS_PER_STRIP none|deflate|lerc: writes a signed
// 16-bit GeoTIFF of that size whose samples are LargeInputSample. HEIGHT must be a multiple
// of ROWS_PER_STRIP. A BigTIFF when the file would pass 4 GiB.
#include "LargeInput.h"
#include "ModisTiff.h"
#include "TestFiles.h"

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Used for the scratch file and the final one. Encoded strips are copied between them byte for
// byte, so both need the same width, strip height, compression and LERC setting, or the copied
// bytes would not decode; the height is what differs.
bool SetTags(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip,
             std::uint16_t compression)
{
    return modis::SetInt16BandTags(tiff, width, height, compression) &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
           (compression != COMPRESSION_LERC ||
            TIFFSetField(tiff, TIFFTAG_LERC_ADD_COMPRESSION, LERC_ADD_COMPRESSION_DEFLATE));
}

int Fail(const char* what)
{
    std::fprintf(stderr, "pardovex-make-large: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return Fail("uso: pardovex-make-large CAMINHO LARGURA ALTURA LINHAS_POR_FAIXA none|deflate|lerc");
    const std::string path = argv[1];
    const std::uint32_t width = std::strtoul(argv[2], nullptr, 10);
    const std::uint32_t height = std::strtoul(argv[3], nullptr, 10);
    const std::uint32_t rowsPerStrip = std::strtoul(argv[4], nullptr, 10);
    const std::string codec = argv[5];
    // Any name other than lerc or deflate falls through to no compression.
    const std::uint16_t compression = codec == "lerc"      ? COMPRESSION_LERC
                                      : codec == "deflate" ? COMPRESSION_ADOBE_DEFLATE
                                                           : COMPRESSION_NONE;
    // strtoul gives 0 for text that is no number, so the zero tests turn that away too, and
    // rowsPerStrip is tested before it divides. A height of 1000 in strips of 64 is refused, as 40
    // rows would be left over.
    if (width == 0 || rowsPerStrip == 0 || height % rowsPerStrip != 0)
        return Fail("tamanho inválido");
    const std::uint32_t strips = height / rowsPerStrip;
    // Strip s of the final file reuses encoded strip s % distinct, so the samples have to repeat
    // with a period of kDistinctStrips strips for the result to match LargeInputSample.
    const std::uint32_t distinct = std::min(strips, kDistinctStrips);

    // The distinct strips, encoded once through a scratch file.
    const std::string scratchPath = path + ".scratch";
    TIFF* scratch = TIFFOpen(scratchPath.c_str(), "w");
    if (!scratch || !SetTags(scratch, width, distinct * rowsPerStrip, rowsPerStrip, compression))
        return Fail("não foi possível criar o arquivo de rascunho");
    std::vector<std::int16_t> strip(std::size_t{width} * rowsPerStrip);
    for (std::uint32_t s = 0; s < distinct; ++s) {
        for (std::uint32_t line = 0; line < rowsPerStrip; ++line)
            for (std::uint32_t x = 0; x < width; ++x)
                strip[std::size_t{line} * width + x] = LargeInputSample(x, s * rowsPerStrip + line, rowsPerStrip);
        if (TIFFWriteEncodedStrip(scratch, s, strip.data(), static_cast<tmsize_t>(strip.size() * 2)) < 0)
            return Fail("erro ao codificar");
    }
    // Closing writes the directory, without which the file could not be opened again to read its
    // strips back.
    TIFFClose(scratch);
    scratch = TIFFOpen(scratchPath.c_str(), "r");
    std::vector<std::vector<unsigned char>> raw(distinct);
    for (std::uint32_t s = 0; scratch && s < distinct; ++s) {
        raw[s].resize(static_cast<std::size_t>(TIFFRawStripSize(scratch, s)));
        if (TIFFReadRawStrip(scratch, s, raw[s].data(), static_cast<tmsize_t>(raw[s].size())) < 0)
            return Fail("erro ao ler o rascunho");
    }
    if (scratch)
        TIFFClose(scratch);
    std::remove(scratchPath.c_str());

    // Summed before the final file is opened, because the open mode settles classic or BigTIFF.
    // The limit, 4000 MiB or 4,194,304,000 bytes, stays about 100 million bytes under 2^32, which
    // leaves room for the directory and the strip tables.
    std::uint64_t bytes = 0;
    for (std::uint32_t s = 0; s < strips; ++s)
        bytes += raw[s % distinct].size();
    TIFF* tiff = XTIFFOpen(path.c_str(), bytes > (std::uint64_t{4000} << 20) ? "w8" : "w");
    if (!tiff || !SetTags(tiff, width, height, rowsPerStrip, compression))
        return Fail("não foi possível criar o arquivo");
    double tiepoints[6] = {0, 0, 0, -20015109.354, 10007554.677, 0};
    double scale[3] = {463.313, 463.313, 0};
    TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, 6, tiepoints);
    TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, 3, scale);
    GTIF* keys = GTIFNew(tiff);
    SetWgs84Keys(keys);
    GTIFWriteKeys(keys);
    GTIFFree(keys);
    for (std::uint32_t s = 0; s < strips; ++s) {
        // Already encoded, so the raw write skips the codec and a huge file costs little more than
        // its disk writes.
        std::vector<unsigned char>& data = raw[s % distinct];
        if (TIFFWriteRawStrip(tiff, s, data.data(), static_cast<tmsize_t>(data.size())) < 0)
            return Fail("erro ao gravar");
    }
    // Written here rather than left to the close, which returns nothing and so could not report a
    // failure.
    bool ok = TIFFWriteDirectory(tiff);
    XTIFFClose(tiff);
    return ok ? 0 : Fail("erro ao gravar o diretório");
}
