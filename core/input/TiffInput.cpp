#include "input/TiffInput.h"

#include "PathText.h"
#include "georef/GeoKeyCheck.h"
#include "georef/Georeferencing.h"
#include "metadata/GdalMetadataXml.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

// A tag of GDAL's, which the library reads as a field it does not know: a count and the text.
std::string GdalText(TIFF* tiff, ttag_t tag)
{
    std::uint32_t count = 0;
    const char* text = nullptr;
    if (!TIFFFindField(tiff, tag, TIFF_ANY) || TIFFGetField(tiff, tag, &count, &text) != 1 || !text)
        return {};
    return std::string(text, count).c_str();
}

std::optional<std::int16_t> FillOf(const std::string& text, bool unsignedSamples)
{
    // A whole number as GDAL writes it, or as other tools do ("-3000.0"), whatever the locale.
    const char* end = text.data() + text.size();
    while (end > text.data() && end[-1] == ' ')
        --end;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value != std::floor(value) ||
        value < (unsignedSamples ? 0 : -32768) || value > (unsignedSamples ? 65535 : 32767))
        return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(value) & 0xffff));
}

// "-2000, 10000", as GDAL copies a granule's valid_range.
std::optional<std::pair<double, double>> RangeOf(const std::string& text)
{
    char* end = nullptr;
    const double low = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return std::nullopt;
    while (*end == ',' || *end == ' ')
        ++end;
    const char* second = end;
    const double high = std::strtod(second, &end);
    if (end == second || low > high)
        return std::nullopt;
    return std::make_pair(low, high);
}

SampleDescription DescriptionOf(const std::string& metadata)
{
    SampleDescription description;
    for (const GdalItem& item : ParseGdalMetadata(metadata)) {
        if (item.sample == 0 && item.role == "description")
            description.longName = item.value;
        else if (item.sample == 0 && item.role == "unittype")
            description.units = item.value;
        else if (item.sample == -1 && item.name == "long_name" && description.longName.empty())
            description.longName = item.value;
        else if (item.sample == -1 && item.name == "units" && description.units.empty())
            description.units = item.value;
        else if (item.sample == -1 && item.name == "valid_range")
            description.validRange = RangeOf(item.value);
    }
    return description;
}

} // namespace

TiffInput::TiffInput(TiffPtr tiff, std::string path) : m_tiff(std::move(tiff)), m_path(std::move(path))
{
    m_image = ReadImageParameters(m_tiff.get());
    m_fill = FillOf(GdalText(m_tiff.get(), TIFFTAG_GDAL_NODATA), UnsignedSamples());
    m_description = DescriptionOf(GdalText(m_tiff.get(), TIFFTAG_GDAL_METADATA));
    m_description.source = PathFromUtf8(m_path);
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
