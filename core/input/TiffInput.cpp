#include "input/TiffInput.h"

#include "PathText.h"
#include "georef/GeoKeyCheck.h"
#include "georef/Georeferencing.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace pardovex {

namespace {

// One 16-bit integer sample per pixel, in a compression this build's library decodes (the
// Windows build has no LERC, LZMA or ZSTD); unsigned samples are read as signed, which suits
// quality layers, whose rule looks at low bits only.
bool IsSupported(const ImageParameters& image)
{
    bool integer = image.sampleFormat == SAMPLEFORMAT_INT || image.sampleFormat == SAMPLEFORMAT_UINT ||
                   image.sampleFormat == SAMPLEFORMAT_VOID;
    return image.samplesPerPixel == 1 && image.bitsPerSample == 16 && integer &&
           TIFFIsCODECConfigured(image.compression);
}

// The input's compression where the library can write it losslessly for 8-bit samples;
// otherwise (a decoder without an encoder, a lossy or special-purpose scheme) none, so that
// the output holds exactly the mapped values.
std::uint16_t OutputCompression(std::uint16_t inputCompression)
{
    switch (inputCompression) {
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
        return TIFFIsCODECConfigured(inputCompression) ? inputCompression : COMPRESSION_NONE;
    default:
        return COMPRESSION_NONE;
    }
}

} // namespace

TiffInput::TiffInput(TiffPtr tiff, std::string path) : m_tiff(std::move(tiff)), m_path(std::move(path))
{
    m_image = ReadImageParameters(m_tiff.get());
}

OpenedInput TiffInput::Open(const std::filesystem::path& path)
{
    OpenedInput opened;
    int systemError = 0;
    TiffPtr tiff(OpenInputTiff(Utf8Path(path).c_str(), systemError));
    if (!tiff) {
        opened.status = ConvertStatus::OpenInputFailed;
        opened.systemError = systemError;
        return opened;
    }
    if (!(HasEmptyKeyDirectory(tiff.get()) || CanMakeKeySet(tiff.get())) || !CanCopyGeoreferencing(tiff.get())) {
        opened.status = ConvertStatus::GeoKeysFailed;
        return opened;
    }
    std::unique_ptr<TiffInput> input(new (std::nothrow) TiffInput(std::move(tiff), Utf8Path(path)));
    if (!input) {
        opened.status = ConvertStatus::OutOfMemory;
        return opened;
    }
    if (!IsSupported(input->m_image)) {
        opened.status = ConvertStatus::UnsupportedFormat;
        return opened;
    }
    if (!HasEveryPiece(input->Tiff())) {
        opened.status = ConvertStatus::ReadFailed;
        return opened;
    }
    opened.raster = std::move(input);
    return opened;
}

OutputLayout TiffInput::Layout() const
{
    OutputLayout layout;
    layout.compression = OutputCompression(m_image.compression);
    if (m_image.hasRowsPerStrip)
        layout.rowsPerStrip = m_image.rowsPerStrip;
    layout.photometric = m_image.photometric;
    layout.samplesPerPixel = m_image.samplesPerPixel;
    return layout;
}

std::optional<std::int16_t> TiffInput::FillSample() const
{
    // Unknown to the library, the tag is read as an anonymous one: a count, then the text.
    constexpr ttag_t kGdalNodata = 42113;
    std::uint32_t count = 0;
    const char* text = nullptr;
    if (!TIFFFindField(m_tiff.get(), kGdalNodata, TIFF_ANY) ||
        !TIFFGetField(m_tiff.get(), kGdalNodata, &count, &text) || !text || count == 0)
        return std::nullopt;
    // As GDAL writes it, whatever the locale: "-3000", "65535", "-3000.0".
    const char* end = text + strnlen(text, count);
    double fill = 0;
    const auto [stop, error] = std::from_chars(text, end, fill);
    const bool isUnsigned = UnsignedSamples();
    if (error != std::errc() || stop != end || fill != std::floor(fill) || fill < (isUnsigned ? 0 : -32768) ||
        fill > (isUnsigned ? 65535 : 32767))
        return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(fill) & 0xffff));
}

bool TiffInput::WriteGeoreferencing(TIFF* output)
{
    CopyGeoreferencing(m_tiff.get(), output);
    return true;
}

bool TiffInput::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    if (!m_reader) {
        m_reader.reset(new (std::nothrow) RowReader);
        if (!m_reader) {
            m_readFailure = ConvertStatus::OutOfMemory;
            return false;
        }
        RowReader::Opened opened = m_reader->Open(m_tiff.get(), m_image.width);
        if (opened != RowReader::Opened::Ok) {
            m_reader.reset();
            m_readFailure =
                opened == RowReader::Opened::OutOfMemory ? ConvertStatus::OutOfMemory : ConvertStatus::OpenInputFailed;
            return false;
        }
    }
    for (std::uint32_t row = firstRow; row < firstRow + count; ++row) {
        const std::int16_t* samples = m_reader->ReadRow(row);
        if (!samples) {
            m_readFailure = ConvertStatus::ReadFailed;
            return false;
        }
        std::memcpy(out + std::size_t{row - firstRow} * m_image.width, samples, std::size_t{m_image.width} * 2);
    }
    return true;
}

} // namespace pardovex
