#include "pardovex/Conversion.h"

#include "JobInput.h"
#include "TiffHandle.h"
#include "files/FileIdentity.h"
#include "files/PendingOutput.h"
#include "georef/Georeferencing.h"
#include "input/InputRaster.h"
#include "mapping/RowMapper.h"
#include "output/OutputFile.h"
#include "pipeline/ParallelConversion.h"

#include <tiffio.h>
#include <xtiffio.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

namespace pardovex {

namespace {

// A classic TIFF ends at 4 GiB; past a conservative estimate of the output's size (codecs
// can expand incompressible data by half) the output is a BigTIFF.
const char* OutputOpenMode(const InputRaster& input, std::uint16_t compression)
{
    std::uint64_t bytes = std::uint64_t{input.Width()} * input.Height();
    if (compression != COMPRESSION_NONE)
        bytes += bytes / 2;
    constexpr std::uint64_t kClassicLimit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 26);
    return bytes >= kClassicLimit ? "w8" : "w";
}

bool SetOutputTags(TIFF* output, const InputRaster& input, const OutputLayout& layout)
{
    BaselineTags tags;
    tags.width = input.Width();
    tags.length = input.Height();
    tags.samplesPerPixel = layout.samplesPerPixel;
    tags.compression = layout.compression;
    tags.photometric = layout.photometric;
    if (!SetBaselineTags(output, tags))
        return false;
    // The library's default strip size needs the tags above.
    std::uint32_t rowsPerStrip = layout.rowsPerStrip.value_or(TIFFDefaultStripSize(output, 0));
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

ConvertStatus ConvertRows(InputRaster& input, TIFF* output, const RowMapper& mapping, ConversionProgress& progress)
{
    // The reader first: it refuses absurd widths before the rows are asked for.
    if (!input.ReadRows(0, 0, nullptr))
        return input.ReadFailure();
    const std::uint32_t width = input.Width();
    std::unique_ptr<std::int16_t[]> inputRow(new (std::nothrow) std::int16_t[width]);
    std::unique_ptr<std::uint8_t[]> outputRow(new (std::nothrow) std::uint8_t[width]);
    if (!inputRow || !outputRow)
        return ConvertStatus::OutOfMemory;

    for (std::uint32_t row = 0; row < input.Height(); ++row) {
        if (progress.StopRequested())
            return ConvertStatus::Stopped;
        if (!input.ReadRows(row, 1, inputRow.get()))
            return input.ReadFailure();
        mapping.MapRow(inputRow.get(), outputRow.get(), width);
        if (TIFFWriteScanline(output, outputRow.get(), row, 0) < 0)
            return ConvertStatus::WriteFailed;
        progress.Row();
    }
    return ConvertStatus::Ok;
}

ConvertResult Failure(ConvertResult result, ConvertStatus status, const std::filesystem::path& file,
                      int systemError = 0)
{
    result.status = status;
    result.file = file;
    result.systemError = systemError;
    return result;
}

// The system's reason for a failed write: the gathering file's own record, or else what the
// library's last write left in errno.
int WriteError(const OutputFile* file)
{
    if (file && file->SystemError() != 0)
        return file->SystemError();
    return file ? 0 : errno;
}

} // namespace

ConvertResult Convert(const std::filesystem::path& inputPath, const std::filesystem::path& outputPath,
                      const ConvertOptions& options)
{
    return Convert(std::vector<std::filesystem::path>{inputPath}, outputPath, options);
}

ConvertResult Convert(const std::vector<std::filesystem::path>& inputPaths, const std::filesystem::path& outputPath,
                      const ConvertOptions& options)
{
    // The GeoTIFF library registers its tags on first use without a lock; the batch
    // converter runs jobs on several threads.
    static std::once_flag tagsRegistered;
    std::call_once(tagsRegistered, XTIFFInitialize);
    ConversionProgress silent;
    ConversionProgress& progress = options.progress ? *options.progress : silent;

    OpenedInput opened = OpenJobInput(inputPaths, options);
    if (!opened.raster) {
        ConvertResult refused;
        refused.field = opened.field;
        refused.fieldType = opened.fieldType;
        refused.grid = opened.grid;
        return Failure(refused, opened.status, opened.file, opened.systemError);
    }
    InputRaster& input = *opened.raster;
    // Read and georeferencing failures concern the input, or the first of several.
    const std::filesystem::path& inputPath = opened.file;

    ConvertResult result;
    result.output = outputPath;
    const OutputLayout layout = input.Layout();
    const bool rowLoop = options.engine == Engine::RowLoop;

    PendingOutput pending;
    PendingOutput::Result created = pending.Create(result.output, inputPaths);
    // Declared before the handle that writes through it, so that it outlives the handle.
    std::unique_ptr<OutputFile> outputFile;
    TiffPtr output;
    bool noMemory = false;
    if (created == PendingOutput::Result::Ok) {
        const char* mode = OutputOpenMode(input, layout.compression);
        if (rowLoop) {
            output.reset(XTIFFFdOpen(pending.Descriptor(), pending.TemporaryPath().c_str(), mode));
            if (output)
                pending.DescriptorTaken();
        } else {
            outputFile.reset(new (std::nothrow) OutputFile(pending.Descriptor()));
            noMemory = !outputFile;
            if (outputFile) {
                pending.DescriptorTaken();
                if (pending.ReplacesFile())
                    outputFile->StartWriteBackAsWritten();
                output.reset(outputFile->Open(pending.TemporaryPath().c_str(), mode));
            }
        }
    }

    progress.Begin(input.Height());
    ProgressEnd endProgress(progress);
    if (created == PendingOutput::Result::IsInput)
        return Failure(result, ConvertStatus::OutputIsInput, pending.MatchedInput());
    if (noMemory)
        return Failure(result, ConvertStatus::OutOfMemory, result.output);
    if (!output)
        return Failure(result, ConvertStatus::CreateOutputFailed, result.output, pending.SystemError());
    // Failures from here on concern the output as the caller named it (its temporary file
    // is removed with them).
    const std::filesystem::path& target = result.output;
    if (!CanMakeKeySet(output.get()))
        return Failure(result, ConvertStatus::GeoKeysFailed, result.output);
    if (!SetOutputTags(output.get(), input, layout) || !StripsCanBeBuffered(output.get()))
        return Failure(result, ConvertStatus::WriteFailed, target);
    if (!input.WriteGeoreferencing(output.get()))
        return Failure(result, ConvertStatus::GeoKeysFailed, inputPath);

    const RowMapper mapping = options.quality.bits
                                  ? RowMapper(*options.quality.bits, input.FillSample())
                                  : RowMapper(options.chooseRule ? options.chooseRule(input.RuleText()) : options.rule,
                                              !rowLoop);
    const bool pipeline =
        options.engine == Engine::Pipeline ||
        (options.engine == Engine::Auto && std::uint64_t{input.Width()} * input.Height() >= kPipelineFromSamples);
    errno = 0;
    std::optional<ConvertStatus> parallel;
    if (pipeline)
        parallel = ConvertRowsInParallel(input, output.get(), mapping, progress);
    ConvertStatus status = parallel ? *parallel : ConvertRows(input, output.get(), mapping, progress);
    if (status == ConvertStatus::ReadFailed || status == ConvertStatus::OpenInputFailed)
        return Failure(result, status, inputPath);
    if (status == ConvertStatus::WriteFailed)
        return Failure(result, status, target, WriteError(outputFile.get()));
    if (status != ConvertStatus::Ok)
        return Failure(result, status, target);

    // Written here rather than on close, where a failure could not be seen; also gives an
    // image without rows its directory.
    errno = 0;
    if (!TIFFWriteDirectory(output.get()) || (outputFile && !outputFile->Flush()))
        return Failure(result, ConvertStatus::WriteFailed, target, WriteError(outputFile.get()));
    const std::uint32_t width = input.Width(), height = input.Height();
    opened.raster.reset();
    output.reset();
    if (!HoldsWholeImage(pending.TemporaryPath().c_str(), width, height))
        return Failure(result, ConvertStatus::WriteFailed, target);
    if (!pending.Commit())
        return Failure(result, ConvertStatus::WriteFailed, result.output, pending.SystemError());
    return result;
}

} // namespace pardovex
