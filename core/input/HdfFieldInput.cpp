/*
 * Serves one field of a granule as an InputRaster by forwarding to a FieldReaderProxy that it
 * owns. Both public openers go through the private Open, which turns the proxy's outcome into a
 * ConvertStatus and builds the input only when that is Ok. The mapping rule is settled once, in
 * the constructor, and later decides which nodata value WriteGeoreferencing may record. A stop
 * noticed by the proxy is reported as Stopped, whether it came while opening or while reading.
 */
#include "input/HdfFieldInput.h"

#include "FieldReaderProxy.h"
#include "ReaderPipeFormat.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pardovex {

namespace {

ConvertStatus StatusOf(FieldOpenStatus status)
{
    switch (status) {
    case FieldOpenStatus::Ok:
        return ConvertStatus::Ok;
    case FieldOpenStatus::NotAGranule:
        return ConvertStatus::OpenInputFailed;
    case FieldOpenStatus::FieldNotFound:
        return ConvertStatus::FieldNotFound;
    case FieldOpenStatus::FieldAmbiguous:
        return ConvertStatus::FieldAmbiguous;
    case FieldOpenStatus::FieldNotConvertible:
        return ConvertStatus::FieldNotConvertible;
    case FieldOpenStatus::ProjectionNotSupported:
        return ConvertStatus::ProjectionNotSupported;
    case FieldOpenStatus::ReadFailed:
        return ConvertStatus::ReadFailed;
    }
    // Reached only by a value outside the enumerators; without a default above, a compiler can
    // warn about a new one left unhandled.
    return ConvertStatus::OpenInputFailed;
}

// The fill value as GDAL's nodata, where it tells the fill's pixels apart: the value it maps
// to must be one that no sample of the field's valid range maps to, or valid pixels would
// be taken for missing ones. Without a fill value or a valid range, nothing is recorded.
std::optional<std::uint8_t> NodataValue(const EosField& field, MappingRule rule)
{
    if (!field.fillValue || !field.validRange)
        return std::nullopt;
    const bool isUnsigned = IsUnsignedType(field.numberType);
    const double lowest = isUnsigned ? 0 : -32768, highest = isUnsigned ? 65535 : 32767;
    const double fill = *field.fillValue;
    // Tested before the cast to 16 bits, which would turn such a fill into another sample: 65536
    // would become 0.
    if (fill < lowest || fill > highest)
        return std::nullopt;
    // Keeps the low 16 bits in signed form: 65535 becomes -1, -3000 stays -3000.
    auto asSample = [](double value) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(value) & 0xffff));
    };
    const std::uint8_t filled = MapSample(rule, asSample(fill));
    // Clipped to what 16 bits hold, so the loop tries at most 65536 values however wide the stated
    // range is.
    const double low = std::max(field.validRange->first, lowest), high = std::min(field.validRange->second, highest);
    // The fill may lie inside the range, so it is not compared with itself. If fill -3000 and
    // valid sample 5 both map to 0, nothing is recorded.
    for (double value = low; value <= high; ++value)
        if (value != fill && MapSample(rule, asSample(value)) == filled)
            return std::nullopt;
    return filled;
}

} // namespace

bool IsHdfFile(const std::filesystem::path& path)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would block before fstat could rule it
    // out.
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    unsigned char start[4] = {};
    // A file shorter than four bytes gives a short read and so counts as not HDF.
    bool hdf = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
               read(descriptor, start, sizeof start) == sizeof start && start[0] == 0x0e && start[1] == 0x03 &&
               start[2] == 0x13 && start[3] == 0x01;
    close(descriptor);
    return hdf;
}

OpenedInput HdfFieldInput::Open(const std::filesystem::path& path, const ConvertOptions& options)
{
    return Open(path, options, false);
}

OpenedInput HdfFieldInput::OpenQualityField(const std::filesystem::path& path, const ConvertOptions& options)
{
    return Open(path, options, true);
}

OpenedInput HdfFieldInput::Open(const std::filesystem::path& path, const ConvertOptions& options, bool quality)
{
    OpenedInput opened;
    std::unique_ptr<FieldReaderProxy> reader(new (std::nothrow) FieldReaderProxy);
    if (!reader) {
        opened.status = ConvertStatus::OutOfMemory;
        return opened;
    }
    // A helper blocked on something the granule named must not keep the job from stopping.
    if (ConversionProgress* progress = options.progress)
        reader->SetStopCheck([progress] { return progress->StopRequested(); });
    // The mark put before the field's name is what tells the reader that a quality field is
    // wanted.
    opened.status =
        StatusOf(reader->Open(path.c_str(), quality ? kQualityRequestMark + options.field : options.field));
    // Checked after the open and given precedence, since a stopped open would otherwise be
    // reported as a fault of the file.
    if (reader->Stopped())
        opened.status = ConvertStatus::Stopped;
    // Filled in before the status is tested, so that a refusal can still name the field; the
    // requested name stands in when none was found.
    opened.field = reader->Field().name.empty() ? options.field : reader->Field().name;
    opened.fieldType = reader->Field().name.empty() ? "" : NumberTypeName(reader->Field().numberType);
    opened.grid = reader->Grid().name;
    if (opened.status != ConvertStatus::Ok)
        return opened;
    opened.raster.reset(new (std::nothrow) HdfFieldInput(std::move(reader), path.string(), options));
    if (!opened.raster)
        opened.status = ConvertStatus::OutOfMemory;
    return opened;
}

// The order of the members in the class matters here: RuleText() joins m_path and m_fieldName, so
// both must be declared before m_rule. The name is taken from m_reader because the parameter has
// already been moved from.
HdfFieldInput::HdfFieldInput(std::unique_ptr<FieldReaderProxy> reader, std::string path, const ConvertOptions& options)
    : m_reader(std::move(reader)), m_path(std::move(path)), m_fieldName(m_reader->Field().name),
      m_rule(options.chooseRule ? options.chooseRule(RuleText()) : options.rule),
      m_bitField(options.quality.bits.has_value())
{}

// Defined here because the header only declares FieldReaderProxy, and unique_ptr needs the whole
// type to delete it.
HdfFieldInput::~HdfFieldInput() = default;

std::uint32_t HdfFieldInput::Width() const
{
    return m_reader->Width();
}

std::uint32_t HdfFieldInput::Height() const
{
    return m_reader->Height();
}

OutputLayout HdfFieldInput::Layout() const
{
    OutputLayout layout;
    layout.compression = COMPRESSION_NONE;
    // Set explicitly, as the layout's default of 0 is libtiff's min-is-white.
    layout.photometric = PHOTOMETRIC_MINISBLACK;
    return layout;
}

bool HdfFieldInput::WriteGeoreferencing(TIFF* output)
{
    if (!WriteGridGeoreferencing(output, m_reader->Georeferencing()))
        return false;
    std::optional<std::uint8_t> nodata = m_bitField ? std::nullopt : NodataValue(m_reader->Field(), m_rule);
    if (!nodata)
        return true;
    // GDAL's tag, which this libtiff does not know by itself: an ASCII value of any length.
    static const TIFFFieldInfo kNodataTag[] = {
        {TIFFTAG_GDAL_NODATA, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")}};
    // The tag must be merged first, or TIFFSetField would refuse it as unknown. The two calls
    // signal success differently: 0 for the merge, 1 for the set.
    return TIFFMergeFieldInfo(output, kNodataTag, 1) == 0 &&
           TIFFSetField(output, TIFFTAG_GDAL_NODATA, std::to_string(*nodata).c_str()) == 1;
}

bool HdfFieldInput::UnsignedSamples() const
{
    return IsUnsignedType(m_reader->Field().numberType);
}

// Needs no valid range, unlike the nodata value, because this is the input's own sample before
// mapping. An unsigned fill of 65535 is returned as -1, the same bits.
std::optional<std::int16_t> HdfFieldInput::FillSample() const
{
    const std::optional<double>& fill = m_reader->Field().fillValue;
    const bool isUnsigned = UnsignedSamples();
    if (!fill || *fill < (isUnsigned ? 0 : -32768) || *fill > (isUnsigned ? 65535 : 32767))
        return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(*fill) & 0xffff));
}

bool HdfFieldInput::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    return m_reader->ReadRows(firstRow, count, out);
}

ConvertStatus HdfFieldInput::ReadFailure() const
{
    return m_reader->Stopped() ? ConvertStatus::Stopped : ConvertStatus::ReadFailed;
}

} // namespace pardovex
