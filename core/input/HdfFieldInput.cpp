#include "input/HdfFieldInput.h"

#include "FieldReaderProxy.h"
#include "ReaderPipeFormat.h"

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
    return ConvertStatus::OpenInputFailed;
}

} // namespace

bool IsHdfFile(const std::filesystem::path& path)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    unsigned char start[4] = {};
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
    opened.status = StatusOf(reader->Open(path.c_str(), quality ? kQualityRequestMark + options.field : options.field));
    if (reader->Stopped())
        opened.status = ConvertStatus::Stopped;
    opened.field = reader->Field().name.empty() ? options.field : reader->Field().name;
    opened.fieldType = reader->Field().name.empty() ? "" : NumberTypeName(reader->Field().numberType);
    opened.grid = reader->Grid().name;
    if (opened.status != ConvertStatus::Ok)
        return opened;
    opened.raster.reset(new (std::nothrow) HdfFieldInput(std::move(reader), path));
    if (!opened.raster)
        opened.status = ConvertStatus::OutOfMemory;
    return opened;
}

HdfFieldInput::HdfFieldInput(std::unique_ptr<FieldReaderProxy> reader, const std::filesystem::path& path)
    : m_reader(std::move(reader)), m_path(path.string()), m_source(path), m_fieldName(m_reader->Field().name)
{}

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
    layout.photometric = PHOTOMETRIC_MINISBLACK;
    return layout;
}

bool HdfFieldInput::WriteGeoreferencing(TIFF* output)
{
    return WriteGridGeoreferencing(output, m_reader->Georeferencing());
}

SampleDescription HdfFieldInput::Describe() const
{
    const EosField& field = m_reader->Field();
    SampleDescription description;
    description.validRange = field.validRange;
    description.longName = field.longName;
    description.units = field.units;
    description.source = m_source;
    return description;
}

bool HdfFieldInput::UnsignedSamples() const
{
    return IsUnsignedType(m_reader->Field().numberType);
}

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
