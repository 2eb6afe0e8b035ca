#include "Conversion.h"

#include "GeoKeyCheck.h"
#include "Georeferencing.h"
#include "ImageParameters.h"
#include "Messages.h"
#include "OutputFile.h"
#include "PendingOutput.h"
#include "RowMapper.h"
#include "RowReader.h"
#include "StripPipeline.h"
#include "TiffHandle.h"

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>

namespace {

// One 16-bit integer sample per pixel; unsigned samples are read as signed, which suits
// quality layers, whose rule looks at low bits only.
bool IsSupported(const ImageParameters& image)
{
    bool integer = image.sampleFormat == SAMPLEFORMAT_INT || image.sampleFormat == SAMPLEFORMAT_UINT ||
                   image.sampleFormat == SAMPLEFORMAT_VOID;
    return image.samplesPerPixel == 1 && image.bitsPerSample == 16 && integer;
}

bool HasUsableKeySet(TIFF* tiff)
{
    GTIF* keys = NewKeySet(tiff);
    if (!keys)
        return false;
    GTIFFree(keys);
    return true;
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

// A classic TIFF ends at 4 GiB; past a conservative estimate of the output's size (codecs
// can expand incompressible data by half) the output is a BigTIFF.
const char* OutputOpenMode(const ImageParameters& image, std::uint16_t compression)
{
    std::uint64_t bytes = std::uint64_t{image.width} * image.height;
    if (compression != COMPRESSION_NONE)
        bytes += bytes / 2;
    constexpr std::uint64_t kClassicLimit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 26);
    return bytes >= kClassicLimit ? "w8" : "w";
}

bool SetOutputTags(TIFF* output, const ImageParameters& image, std::uint16_t compression)
{
    BaselineTags tags;
    tags.width = image.width;
    tags.length = image.height;
    tags.samplesPerPixel = image.samplesPerPixel;
    tags.compression = compression;
    tags.photometric = image.photometric;
    if (!SetBaselineTags(output, tags))
        return false;
    // The library's default strip size needs the tags above.
    std::uint32_t rowsPerStrip = image.hasRowsPerStrip ? image.rowsPerStrip : TIFFDefaultStripSize(output, 0);
    return TIFFSetField(output, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) && TIFFSetField(output, TIFFTAG_SUBFILETYPE, 0);
}

// Tells the caller the job has ended however it ends once the rows were announced.
class ProgressEnd {
public:
    explicit ProgressEnd(ConversionProgress& progress) : m_progress(progress) {}
    ~ProgressEnd() { m_progress.End(); }
    ProgressEnd(const ProgressEnd&) = delete;
    ProgressEnd& operator=(const ProgressEnd&) = delete;

private:
    ConversionProgress& m_progress;
};

ConvertStatus ConvertRows(TIFF* input, TIFF* output, const ImageParameters& image, const RowMapper& mapping,
                          ConversionProgress& progress)
{
    // The reader first: it refuses absurd widths before the output row is asked for.
    RowReader reader;
    if (!reader.Open(input, image.width))
        return ConvertStatus::OpenInputFailed;
    std::unique_ptr<std::uint8_t[]> outputRow(new (std::nothrow) std::uint8_t[image.width ? image.width : 1]);
    if (!outputRow)
        return ConvertStatus::OpenInputFailed;

    for (std::uint32_t row = 0; row < image.height; ++row) {
        const std::int16_t* inputRow = reader.ReadRow(row);
        if (!inputRow)
            return ConvertStatus::ReadFailed;
        mapping.MapRow(inputRow, outputRow.get(), image.width);
        if (TIFFWriteScanline(output, outputRow.get(), row, 0) < 0)
            return ConvertStatus::WriteFailed;
        progress.Row();
    }
    return ConvertStatus::Ok;
}

} // namespace

const char* StatusMessage(ConvertStatus status)
{
    switch (status) {
    case ConvertStatus::Ok:
        return "";
    case ConvertStatus::OpenInputFailed:
        return messages::kInputFileError;
    case ConvertStatus::GeoKeysFailed:
        return messages::kGeoKeysError;
    case ConvertStatus::UnsupportedFormat:
        return messages::kUnsupportedFormat;
    case ConvertStatus::OutputIsInput:
        return messages::kOutputIsInput;
    case ConvertStatus::CreateOutputFailed:
        return messages::kCreateOutputError;
    case ConvertStatus::ReadFailed:
        return messages::kReadError;
    case ConvertStatus::WriteFailed:
        return messages::kWriteError;
    }
    return messages::kInputFileError;
}

void CompleteOutputPath(CString& outputPath)
{
    if (!HasLettersOf(outputPath.View(), "TIF") && !HasLettersOf(outputPath.View(), "tif"))
        outputPath += ".tif";
}

ConvertStatus RunConversion(const CString& inputPath, CString& outputPath, ConversionProgress& progress,
                            const ConvertOptions& options)
{
    // The GeoTIFF library registers its tags on first use without a lock; the batch
    // converter runs jobs on several threads.
    static std::once_flag tagsRegistered;
    std::call_once(tagsRegistered, XTIFFInitialize);

    TiffPtr input(OpenInputTiff(inputPath));
    if (!input)
        return ConvertStatus::OpenInputFailed;
    if (!HasUsableKeySet(input.get()) || !CanCopyGeoreferencing(input.get()))
        return ConvertStatus::GeoKeysFailed;

    const ImageParameters image = ReadImageParameters(input.get());
    if (!IsSupported(image))
        return ConvertStatus::UnsupportedFormat;
    if (!HasEveryPiece(input.get()))
        return ConvertStatus::ReadFailed;

    CompleteOutputPath(outputPath);
    const std::uint16_t compression = OutputCompression(image.compression);
    const bool rowLoop = options.engine == Engine::RowLoop;

    PendingOutput pending;
    PendingOutput::Result created = pending.Create(outputPath.Str(), inputPath.Str());
    // Declared before the handle that writes through it, so that it outlives the handle.
    std::unique_ptr<OutputFile> outputFile;
    TiffPtr output;
    if (created == PendingOutput::Result::Ok) {
        const char* mode = OutputOpenMode(image, compression);
        if (rowLoop) {
            output.reset(XTIFFFdOpen(pending.Descriptor(), pending.TemporaryPath().c_str(), mode));
            if (output)
                pending.DescriptorTaken();
        } else {
            outputFile.reset(new (std::nothrow) OutputFile(pending.Descriptor()));
            if (outputFile) {
                pending.DescriptorTaken();
                output.reset(outputFile->Open(pending.TemporaryPath().c_str(), mode));
            }
        }
    }

    progress.Begin(image.height);
    ProgressEnd endProgress(progress);
    if (created == PendingOutput::Result::IsInput)
        return ConvertStatus::OutputIsInput;
    if (!output)
        return ConvertStatus::CreateOutputFailed;
    if (!HasUsableKeySet(output.get()))
        return ConvertStatus::GeoKeysFailed;
    if (!SetOutputTags(output.get(), image, compression) || !StripsCanBeBuffered(output.get()))
        return ConvertStatus::WriteFailed;

    CopyGeoreferencing(input.get(), output.get());

    const RowMapper mapping(options.rule.value_or(ChooseMappingRule(inputPath.View())), !rowLoop);
    const bool pipeline =
        options.engine == Engine::Pipeline ||
        (options.engine == Engine::Auto && std::uint64_t{image.width} * image.height >= kPipelineFromSamples);
    std::optional<ConvertStatus> parallel;
    if (pipeline)
        parallel = ConvertRowsInParallel(input.get(), output.get(), image, mapping, progress);
    ConvertStatus status = parallel ? *parallel : ConvertRows(input.get(), output.get(), image, mapping, progress);
    if (status != ConvertStatus::Ok)
        return status;

    // Written here rather than on close, where a failure could not be seen; also gives an
    // image without rows its directory.
    if (!TIFFWriteDirectory(output.get()) || (outputFile && !outputFile->Flush()))
        return ConvertStatus::WriteFailed;
    input.reset();
    output.reset();
    if (!HoldsWholeImage(pending.TemporaryPath().c_str(), image.width, image.height))
        return ConvertStatus::WriteFailed;
    return pending.Commit() ? ConvertStatus::Ok : ConvertStatus::WriteFailed;
}
