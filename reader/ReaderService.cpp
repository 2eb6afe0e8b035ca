/*
 * Serves one granule from inside the reader process: opens it once, answers the first question,
 * then loops over requests until told or forced to stop. Each answer is followed by a flag saying
 * whether another request will be taken, and the job must read that flag before it asks. SendField
 * returns whether the stream stands at the end of a whole answer, which is what lets the loop go
 * on.
 */
#include "ReaderService.h"

#include "EosFile.h"
#include "FieldReader.h"
#include "HdfLock.h"
#include "ReaderConfinement.h"
#include "ReaderPipeFormat.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <new>
#include <unistd.h>

namespace {

// The helper's blocks stay within this, whatever tile height a file claims.
constexpr std::uint64_t kLargestBlockBytes = std::uint64_t{16} << 20;

// Names in a granule are far shorter: a longer request is no request.
constexpr std::uint32_t kLongestRequest = 1 << 16;

// True when the whole field was sent, or its refusal: the job reads on from there.
bool SendField(ReaderPipe& pipe, LocalGranule* granule, const std::string& fieldName)
{
    std::unique_ptr<FieldReader> reader;
    FieldOpenStatus status = FieldOpenStatus::NotAGranule;
    if (granule) {
        reader = std::make_unique<FieldReader>(*granule);
        // The mark only selects the quality reading and is cut off before the name is looked up.
        const bool quality = !fieldName.empty() && fieldName.front() == kQualityRequestMark;
        status = reader->Open(quality ? fieldName.substr(1) : fieldName, quality);
    }
    const EosGrid noGrid;
    const EosField noField;
    const GridGeoreferencing noGeoreferencing;
    const std::uint32_t width = reader ? reader->Width() : 0, height = reader ? reader->Height() : 0;
    // Rows of 16-bit samples that fit in 16 MiB, and at least one so that the loop below advances.
    // A width of 4800 gives 16777216 / 9601 = 1747 rows at most; the 1 added to the divisor keeps
    // a width of 0 from dividing by zero.
    const std::uint32_t blockRows = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(reader ? reader->BlockRows() : 1, 1,
                                  std::max<std::uint64_t>(1, kLargestBlockBytes / (2 * std::uint64_t{width} + 1))));
    // Sent for a refused field too, with empty records when there is no reader, so the job reads
    // the same layout whatever the status.
    if (!pipe.WriteValue(status) || !WriteGrid(pipe, reader ? reader->Grid() : noGrid) ||
        !WriteField(pipe, reader ? reader->Field() : noField) ||
        !WriteGeoreferencing(pipe, reader ? reader->Georeferencing() : noGeoreferencing) || !pipe.WriteValue(blockRows))
        return false;
    if (status != FieldOpenStatus::Ok)
        return status != FieldOpenStatus::NotAGranule;
    // A failed allocation gives null instead of throwing, and reaches the job as a first block
    // that could not be read.
    std::unique_ptr<std::int16_t[]> block(new (std::nothrow) std::int16_t[std::size_t{blockRows} * width]);
    for (std::uint32_t row = 0; row < height; row += blockRows) {
        // The last block takes what is left: 4800 rows in blocks of 1747 go as 1747, 1747 and
        // 1306.
        const std::uint32_t rows = std::min(blockRows, height - row);
        const bool read = block && reader->ReadRows(row, rows, block.get());
        if (!pipe.WriteValue(read) || !read || !pipe.WriteValue(rows) ||
            !pipe.Write(block.get(), std::size_t{rows} * width * sizeof(std::int16_t)))
            return false;
    }
    return true;
}

bool ReadExactly(int descriptor, void* bytes, std::size_t count)
{
    char* next = static_cast<char*>(bytes);
    while (count > 0) {
        const ssize_t got = read(descriptor, next, count);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the requests: the job has closed its side.
        if (got <= 0)
            return false;
        next += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadRequest(int requests, std::string& selector)
{
    std::uint32_t length = 0;
    if (!ReadExactly(requests, &length, sizeof length) || length > kLongestRequest)
        return false;
    selector.resize(length);
    return ReadExactly(requests, selector.data(), length);
}

// The processor time limit counts the helper's whole life: it serves another field only while
// it has at least half of it left for that one.
bool HasTimeForAnother()
{
    timespec used{};
    return clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) == 0 && used.tv_sec < kReaderProcessorSeconds / 2;
}

} // namespace

void ServeGranule(ReaderPipe& pipe, int requests, const std::string& path, bool list, const std::string& firstField,
                  const AfterOpening& afterOpening)
{
    LocalGranule granule;
    const GranuleStatus outlined = granule.Open(path.c_str());
    const bool opened = outlined == GranuleStatus::Ok;
    if (!afterOpening())
        return;
    bool served = false;
    if (list) {
        EosGranule listed;
        GranuleStatus status = GranuleStatus::NotAGranule;
        // The lock covers the listing alone and is released before the pipe is written, which may
        // wait for the job.
        if (outlined != GranuleStatus::NotAGranule) {
            auto lock = LockHdf();
            status = ListOpenGranule(granule.File(), listed);
        }
        // The job gets the status either way, but only a good listing is followed by the flag for
        // another request.
        served = WriteGranule(pipe, status, listed) && status == GranuleStatus::Ok;
    } else {
        served = SendField(pipe, opened ? &granule : nullptr, firstField);
    }
    std::string selector;
    while (served) {
        const bool another = opened && HasTimeForAnother();
        // The flag goes out before the wait for a request, so the job never asks a helper that is
        // about to end.
        if (!pipe.WriteValue(another) || !another || !ReadRequest(requests, selector))
            return;
        served = SendField(pipe, &granule, selector);
    }
}
