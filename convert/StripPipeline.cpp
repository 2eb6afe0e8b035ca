#include "StripPipeline.h"

#include "ProgressCtrl.h"
#include "RowReader.h"
#include "WorkerPool.h"

#include <xtiffio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Decoded input a strip task holds at most (more when one strip is larger); with the mapped
// rows and their encoded bytes, a task holds about twice this, and one strip as read from
// the file (for uncompressed input, in place of the decoded one).
constexpr std::size_t kTaskInputBytes = 64 * 1024;
// Decoded strips or tiles larger than this are left to the plain row loop, which reads them
// a row at a time.
constexpr std::uint64_t kLargestPiece = 4 * 1024 * 1024;
// What the tasks in flight, with their codecs' state, may take beyond the tile row.
constexpr std::size_t kWorkMemory = 3300 * 1024;

// Strips or tiles needed for a number of rows or columns, without the overflow of 32 bits
// (the library's default rows per strip, 2^32 - 1, is written out by some programs).
std::uint64_t PiecesFor(std::uint64_t length, std::uint64_t perPiece)
{
    return (length + perPiece - 1) / perPiece;
}

// ---------------------------------------------------------------------------------------
// In-memory files for the library's handles.

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;
    bool failed = false;

    static tmsize_t Read(thandle_t handle, void* data, tmsize_t size)
    {
        auto* file = static_cast<MemoryFile*>(handle);
        if (size < 0 || file->position >= file->bytes.size())
            return 0;
        std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), file->bytes.size() - file->position);
        std::memcpy(data, file->bytes.data() + file->position, count);
        file->position += count;
        return static_cast<tmsize_t>(count);
    }
    static tmsize_t Write(thandle_t handle, void* data, tmsize_t size)
    {
        auto* file = static_cast<MemoryFile*>(handle);
        if (size < 0 || file->failed)
            return -1;
        std::uint64_t end = file->position + static_cast<std::uint64_t>(size);
        if (end > file->bytes.size()) {
            // resize() reports no memory by throwing; a write failure is what the library expects.
            if (end > file->bytes.max_size()) {
                file->failed = true;
                return -1;
            }
            file->bytes.resize(static_cast<std::size_t>(end));
        }
        std::memcpy(file->bytes.data() + file->position, data, static_cast<std::size_t>(size));
        file->position = end;
        return size;
    }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence)
    {
        auto* file = static_cast<MemoryFile*>(handle);
        if (whence == SEEK_SET)
            file->position = offset;
        else if (whence == SEEK_CUR)
            file->position += offset;
        else if (whence == SEEK_END)
            file->position = file->bytes.size() + offset;
        return file->position;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}
};

// Reports of a worker's handles: errors are dropped (a failed piece is done again by the
// plain path on the job's thread, which reports them), warnings kept for the job's thread
// to pass on.
struct Reports {
    std::vector<std::string>* warnings = nullptr;

    static int OnError(TIFF*, void*, const char*, const char*, va_list) { return 1; }
    static int OnWarning(TIFF*, void* data, const char* module, const char* format, va_list args)
    {
        auto* reports = static_cast<Reports*>(data);
        if (reports->warnings) {
            char text[512];
            std::vsnprintf(text, sizeof text, format, args);
            reports->warnings->push_back(std::string(module ? module : "") + '\n' + text);
        }
        return 1;
    }
};

TIFF* OpenMemory(const char* mode, MemoryFile& file, Reports& reports)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Reports::OnError, &reports);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Reports::OnWarning, &reports);
    TIFF* tiff =
        TIFFClientOpenExt("pardovex-memory", mode, &file, MemoryFile::Read, MemoryFile::Write, MemoryFile::Seek,
                          MemoryFile::Close, MemoryFile::Size, MemoryFile::Map, MemoryFile::Unmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// ---------------------------------------------------------------------------------------
// What a piece needs to be decoded: the input's coding, and the shape of one strip (and of
// the last, shorter one) or of one tile.

struct InputCoding {
    std::uint32_t width = 0;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t predictor = PREDICTOR_NONE;
    std::uint16_t sampleFormat = SAMPLEFORMAT_INT;
    bool bigEndian = false;
    bool tiled = false;
    std::uint32_t rowsPerStrip = 0;  // strips
    std::uint32_t lastStripRows = 0; // strips: rows of the last strip when it is shorter
    std::uint32_t tileWidth = 0, tileLength = 0;
};

// A small TIFF, written by the library in memory with the input's coding and dummy data,
// then opened for reading: TIFFReadFromUserBuffer decodes the input's own bytes through it
// with the same codec, predictor and byte order as the input's handle would.
class Decoder {
public:
    bool Create(const InputCoding& coding)
    {
        const char* writeMode = coding.bigEndian ? "wb" : "wl";
        {
            TiffPtr writer(OpenMemory(writeMode, m_file, m_reports));
            if (!writer)
                return false;
            TIFF* t = writer.get();
            std::uint32_t length = coding.tiled ? coding.tileLength : coding.rowsPerStrip + coding.lastStripRows;
            bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, coding.tiled ? coding.tileWidth : coding.width) &&
                      TIFFSetField(t, TIFFTAG_IMAGELENGTH, length) && TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16) &&
                      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                      TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, coding.sampleFormat) &&
                      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
                      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                      TIFFSetField(t, TIFFTAG_COMPRESSION, coding.compression);
            if (ok && coding.predictor != PREDICTOR_NONE)
                ok = TIFFSetField(t, TIFFTAG_PREDICTOR, coding.predictor);
            std::uint8_t dummy = 0;
            if (ok && coding.tiled) {
                ok = TIFFSetField(t, TIFFTAG_TILEWIDTH, coding.tileWidth) &&
                     TIFFSetField(t, TIFFTAG_TILELENGTH, coding.tileLength) && TIFFWriteRawTile(t, 0, &dummy, 1) == 1;
            } else if (ok) {
                ok = TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip) &&
                     TIFFWriteRawStrip(t, 0, &dummy, 1) == 1 &&
                     (coding.lastStripRows == 0 || TIFFWriteRawStrip(t, 1, &dummy, 1) == 1);
            }
            if (!ok || !TIFFWriteDirectory(t))
                return false;
        }
        m_file.position = 0;
        m_tiff.reset(OpenMemory("rm", m_file, m_reports));
        m_deflateStrips = !coding.tiled && (coding.compression == COMPRESSION_DEFLATE ||
                                            coding.compression == COMPRESSION_ADOBE_DEFLATE);
        m_rowBytes = std::size_t{coding.width} * 2;
        return m_tiff != nullptr;
    }

    // Decodes one strip (0: a full one, 1: the shorter last one) or the tile. The output
    // starts zeroed, as the plain path's buffers do, for codecs that succeed on short data.
    bool Decode(std::uint32_t piece, const std::uint8_t* raw, std::uint64_t rawSize, void* output,
                std::size_t outputSize, std::vector<std::string>* warnings)
    {
        m_reports.warnings = warnings;
        std::memset(output, 0, outputSize);
        // The library inflates a strip with libdeflate when it is asked for the whole strip
        // at once, and with zlib row by row otherwise; the two differ on damaged data (a
        // strip holding more rows than it should loses its last bytes to libdeflate). The
        // plain path reads a row at a time, which is the whole strip only for one-row strips.
        if (m_deflateStrips)
            TIFFSetField(m_tiff.get(), TIFFTAG_DEFLATE_SUBCODEC,
                         outputSize > m_rowBytes ? DEFLATE_SUBCODEC_ZLIB : DEFLATE_SUBCODEC_LIBDEFLATE);
        // Nothing is written to the input bytes: bit reversal, the one change the call may
        // make, is refused for these inputs.
        int ok = TIFFReadFromUserBuffer(m_tiff.get(), piece, const_cast<std::uint8_t*>(raw),
                                        static_cast<tmsize_t>(rawSize), output, static_cast<tmsize_t>(outputSize));
        m_reports.warnings = nullptr;
        return ok == 1;
    }

private:
    MemoryFile m_file;
    Reports m_reports;
    TiffPtr m_tiff;
    bool m_deflateStrips = false;
    std::size_t m_rowBytes = 0;
};

// ---------------------------------------------------------------------------------------
// Encoding: the output's coding, and a whole number of strips of mapped rows in, the bytes of
// each strip out, written row by row by the library as the plain path writes them.

struct OutputCoding {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowsPerStrip = 0;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t photometric = 0;
    std::uint16_t samplesPerPixel = 1;
};

struct Encoded {
    MemoryFile file;
    std::vector<std::uint64_t> offsets, sizes;
};

// The rows [firstRow, firstRow + rows) of the image, rows a whole number of strips (or the
// image's last strips). The in-memory image has as many rows as remain from firstRow on,
// capped at the piece's strips plus one more: the codec then sees the same number of rows
// left at the start of every strip as it does in the output, which is what the Deflate codec
// looks at to pick its engine.
bool EncodeStrips(const OutputCoding& coding, std::uint32_t firstRow, std::uint32_t rows, const std::uint8_t* mapped,
                  Encoded& encoded)
{
    encoded.file.bytes.clear();
    encoded.file.position = 0;
    encoded.file.failed = false;
    encoded.offsets.clear();
    encoded.sizes.clear();
    Reports quiet;
    TiffPtr writer(OpenMemory("w", encoded.file, quiet));
    if (!writer)
        return false;
    TIFF* t = writer.get();
    std::uint64_t remaining = coding.height - firstRow;
    std::uint32_t length =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, std::uint64_t{rows} + coding.rowsPerStrip));
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, coding.width) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, length) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_COMPRESSION, coding.compression) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, coding.photometric) &&
              TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, coding.samplesPerPixel) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    for (std::uint32_t row = 0; ok && row < rows; ++row)
        ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(mapped + std::size_t{row} * coding.width), row, 0) >= 0;
    ok = ok && TIFFFlushData(t) && !encoded.file.failed;
    const std::uint64_t strips = PiecesFor(rows, coding.rowsPerStrip);
    for (std::uint32_t strip = 0; ok && strip < strips; ++strip) {
        encoded.offsets.push_back(TIFFGetStrileOffset(t, strip));
        encoded.sizes.push_back(TIFFGetStrileByteCount(t, strip));
        ok = encoded.offsets.back() + encoded.sizes.back() <= encoded.file.bytes.size();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// The input file, read by the workers with pread into their own buffers. The file is not
// mapped: another program may shorten it while it is read, and a mapped read past the new
// end would end the process; a short read is a piece the plain path then fails on.

class InputFile {
public:
    bool Open(int descriptor)
    {
        struct stat info;
        if (descriptor < 0 || fstat(descriptor, &info) != 0 || info.st_size <= 0)
            return false;
        m_descriptor = descriptor;
        m_size = static_cast<std::uint64_t>(info.st_size);
        return true;
    }

    // Reads the bytes of strip or tile number piece into buffer (resized to hold them, and
    // then size long); false when the library would refuse them (empty, or past the end of
    // the file) or the file ends before them.
    bool Piece(TIFF* input, std::uint32_t piece, std::vector<std::uint8_t>& buffer, std::uint64_t& size) const;

private:
    int m_descriptor = -1;
    std::uint64_t m_size = 0; // when the job started: no piece is read past it
};

// ---------------------------------------------------------------------------------------

class Pipeline {
public:
    Pipeline(TIFF* input, TIFF* output, const RowMapper& mapper, CProgressCtrl& progress)
        : m_input(input), m_output(output), m_mapper(mapper), m_progress(progress)
    {}
    ~Pipeline() { WaitForAll(); }

    bool Prepare();
    ConvertStatus Run() { return m_in.tiled ? RunTiles() : RunStrips(); }

private:
    enum class TaskState { Idle, Running, Done, DecodeFailed, EncodeFailed };

    struct Task {
        std::uint32_t firstRow = 0, rows = 0;
        std::vector<std::uint8_t> raw;
        std::vector<std::int16_t> decoded;
        std::vector<std::uint8_t> mapped;
        Encoded encoded;
        std::vector<std::string> warnings;
        TaskState state = TaskState::Idle;
    };

    ConvertStatus RunStrips();
    ConvertStatus RunTiles();

    void Submit(Task& task, std::function<TaskState()> work);
    void Wait(Task& task);
    void WaitForAll();
    std::unique_ptr<Decoder> TakeDecoder();
    void GiveBack(std::unique_ptr<Decoder> decoder);

    TaskState DecodeStrips(Task& task);
    TaskState MapTileRows(Task& task);
    TaskState Encode(Task& task);
    bool PlainRows(Task& task);
    ConvertStatus Finish(Task& task, std::size_t firstStrip);
    std::uint32_t Steps(std::uint32_t rows);

    TIFF* m_input;
    TIFF* m_output;
    const RowMapper& m_mapper;
    CProgressCtrl& m_progress;

    InputCoding m_in;
    OutputCoding m_out;
    std::uint32_t m_height = 0;
    std::uint32_t m_tilesAcross = 0;
    bool m_directInput = false; // uncompressed little-endian strips: the bytes read are the samples
    unsigned m_inFlight = 1;
    std::shared_ptr<WorkerPool> m_pool;
    InputFile m_file;

    std::unique_ptr<std::int16_t[]> m_tileRow; // tiles: the tile row, one tile after the other
    std::unique_ptr<RowReader> m_plainReader;  // the plain path, for pieces a worker could not decode
    std::vector<Task> m_tasks;                 // outlives the tasks in flight (see the destructor)

    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_running = 0;
    std::vector<std::unique_ptr<Decoder>> m_decoders;
};

bool IsCodecForPipeline(std::uint16_t compression)
{
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW || compression == COMPRESSION_DEFLATE ||
           compression == COMPRESSION_ADOBE_DEFLATE;
}

bool Pipeline::Prepare()
{
    TIFF* in = m_input;
    std::uint16_t fillOrder = FILLORDER_MSB2LSB, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &m_in.width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &m_height);
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &m_in.compression);
    if (!IsCodecForPipeline(m_in.compression))
        return false;
    // Only codecs with a predictor know the tag; asking the others is reported as an error.
    if (m_in.compression == COMPRESSION_LZW || m_in.compression == COMPRESSION_DEFLATE ||
        m_in.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFGetFieldDefaulted(in, TIFFTAG_PREDICTOR, &m_in.predictor);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLEFORMAT, &m_in.sampleFormat);
    TIFFGetFieldDefaulted(in, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetFieldDefaulted(in, TIFFTAG_PLANARCONFIG, &planar);
    m_in.bigEndian = TIFFIsBigEndian(in) != 0;
    m_in.tiled = TIFFIsTiled(in) != 0;

    m_out.width = m_in.width;
    m_out.height = m_height;
    TIFFGetField(m_output, TIFFTAG_ROWSPERSTRIP, &m_out.rowsPerStrip);
    TIFFGetField(m_output, TIFFTAG_COMPRESSION, &m_out.compression);
    TIFFGetFieldDefaulted(m_output, TIFFTAG_PHOTOMETRIC, &m_out.photometric);
    TIFFGetFieldDefaulted(m_output, TIFFTAG_SAMPLESPERPIXEL, &m_out.samplesPerPixel);

    if (m_in.width == 0 || m_height == 0 || !IsCodecForPipeline(m_in.compression) ||
        !IsCodecForPipeline(m_out.compression) || fillOrder != FILLORDER_MSB2LSB || planar != PLANARCONFIG_CONTIG ||
        (m_in.predictor != PREDICTOR_NONE && m_in.predictor != PREDICTOR_HORIZONTAL) || m_out.samplesPerPixel != 1 ||
        m_out.rowsPerStrip == 0 || static_cast<std::uint64_t>(TIFFScanlineSize64(m_output)) != m_in.width)
        return false;
    // A strip of the output larger than the largest piece is left to the plain path too.
    std::uint32_t outRows = std::min(m_out.rowsPerStrip, m_height);
    if (std::uint64_t{outRows} * m_in.width > kLargestPiece)
        return false;

    if (m_in.tiled) {
        if (!TIFFGetField(in, TIFFTAG_TILEWIDTH, &m_in.tileWidth) ||
            !TIFFGetField(in, TIFFTAG_TILELENGTH, &m_in.tileLength) || m_in.tileWidth == 0 || m_in.tileLength == 0 ||
            static_cast<std::uint64_t>(TIFFTileSize64(in)) != std::uint64_t{m_in.tileWidth} * m_in.tileLength * 2 ||
            std::uint64_t{m_in.tileWidth} * m_in.tileLength * 2 > kLargestPiece)
            return false;
        // Output strips must not reach across two tile rows: only one is held at a time.
        if (m_in.tileLength % outRows != 0 && m_height > m_in.tileLength)
            return false;
        m_tilesAcross = static_cast<std::uint32_t>(PiecesFor(m_in.width, m_in.tileWidth));
        if (std::uint64_t{m_tilesAcross} * m_in.tileWidth * m_in.tileLength * 2 > 64 * kLargestPiece)
            return false;
    } else {
        if (!TIFFGetField(in, TIFFTAG_ROWSPERSTRIP, &m_in.rowsPerStrip) || m_in.rowsPerStrip == 0)
            return false;
        m_in.rowsPerStrip = std::min(m_in.rowsPerStrip, m_height);
        // Input and output strips coincide, so a piece's strips are the same on both sides.
        if (m_in.rowsPerStrip != outRows ||
            static_cast<std::uint64_t>(TIFFScanlineSize64(in)) != std::uint64_t{m_in.width} * 2 ||
            std::uint64_t{m_in.rowsPerStrip} * m_in.width * 2 > kLargestPiece)
            return false;
        m_in.lastStripRows = m_height % m_in.rowsPerStrip;
        m_directInput = m_in.compression == COMPRESSION_NONE && !m_in.bigEndian;
    }

    if (!m_file.Open(TIFFFileno(in)))
        return false;
    m_pool = WorkerPool::Acquire();
    if (!m_pool)
        return false;

    // Tasks in flight: as many as there are threads, within the memory allowed for them.
    // The codecs' shares are what heaptrack shows for one handle of each.
    std::size_t perTask = 2 * kTaskInputBytes;
    if (m_out.compression == COMPRESSION_LZW)
        perTask += 240 * 1024;
    else if (m_out.compression != COMPRESSION_NONE)
        perTask += 850 * 1024; // zlib's and libdeflate's compressors, both set up by the library
    if (m_in.compression == COMPRESSION_LZW)
        perTask += 290 * 1024;
    else if (m_in.compression != COMPRESSION_NONE)
        perTask += 60 * 1024;
    m_inFlight =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(kWorkMemory / perTask, m_pool->Size())));
    m_tasks.resize(m_inFlight);

    if (m_in.tiled) {
        std::size_t count = std::size_t{m_tilesAcross} * m_in.tileWidth * m_in.tileLength;
        m_tileRow.reset(new (std::nothrow) std::int16_t[count]);
        if (!m_tileRow)
            return false;
    }
    return true;
}

void Pipeline::Submit(Task& task, std::function<TaskState()> work)
{
    {
        std::lock_guard lock(m_mutex);
        task.state = TaskState::Running;
        ++m_running;
    }
    m_pool->Submit([this, &task, work = std::move(work)] {
        TaskState state = work();
        std::lock_guard lock(m_mutex);
        task.state = state;
        --m_running;
        m_changed.notify_all();
    });
}

void Pipeline::Wait(Task& task)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return task.state != TaskState::Running; });
}

void Pipeline::WaitForAll()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_running == 0; });
}

std::unique_ptr<Decoder> Pipeline::TakeDecoder()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_decoders.empty()) {
            std::unique_ptr<Decoder> decoder = std::move(m_decoders.back());
            m_decoders.pop_back();
            return decoder;
        }
    }
    std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder);
    if (decoder && !decoder->Create(m_in))
        decoder.reset();
    return decoder;
}

void Pipeline::GiveBack(std::unique_ptr<Decoder> decoder)
{
    std::lock_guard lock(m_mutex);
    m_decoders.push_back(std::move(decoder));
}

// Makes sure a buffer has room without the allocation's exception reaching anyone.
template <typename T> bool Reserve(std::vector<T>& buffer, std::size_t count)
{
    if (buffer.size() >= count)
        return true;
    try {
        buffer.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool InputFile::Piece(TIFF* input, std::uint32_t piece, std::vector<std::uint8_t>& buffer, std::uint64_t& size) const
{
    std::uint64_t offset = TIFFGetStrileOffset(input, piece);
    size = TIFFGetStrileByteCount(input, piece);
    if (size == 0 || size > m_size || offset > m_size - size)
        return false;
    // Bytes of an earlier piece need not survive: freed first, they never add to the new ones.
    if (buffer.size() < size)
        std::vector<std::uint8_t>().swap(buffer);
    if (!Reserve(buffer, static_cast<std::size_t>(size)))
        return false;
    std::uint64_t done = 0;
    while (done < size) {
        ssize_t got = pread(m_descriptor, buffer.data() + done, static_cast<std::size_t>(size - done),
                            static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

Pipeline::TaskState Pipeline::DecodeStrips(Task& task)
{
    const std::size_t width = m_in.width;
    if (!Reserve(task.mapped, std::size_t{task.rows} * width))
        return TaskState::DecodeFailed;
    const std::uint32_t firstStrip = task.firstRow / m_in.rowsPerStrip;
    const std::uint64_t strips = PiecesFor(task.rows, m_in.rowsPerStrip);

    if (m_directInput) {
        for (std::uint32_t s = 0; s < strips; ++s) {
            std::uint32_t row = task.firstRow + s * m_in.rowsPerStrip;
            std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
            std::uint64_t size = 0;
            // A short strip: the plain path reads the rows it holds and then fails.
            if (!m_file.Piece(m_input, firstStrip + s, task.raw, size) || size < std::uint64_t{rows} * width * 2)
                return TaskState::DecodeFailed;
            // The buffer is aligned for samples, wherever the strip starts in the file.
            const auto* samples = reinterpret_cast<const std::int16_t*>(task.raw.data());
            for (std::uint32_t line = 0; line < rows; ++line)
                m_mapper.MapRow(samples + std::size_t{line} * width,
                                task.mapped.data() + std::size_t{row - task.firstRow + line} * width, width);
        }
        return Encode(task);
    }

    if (!Reserve(task.decoded, std::size_t{m_in.rowsPerStrip} * width))
        return TaskState::DecodeFailed;
    std::unique_ptr<Decoder> decoder = TakeDecoder();
    if (!decoder)
        return TaskState::DecodeFailed;
    TaskState state = TaskState::Done;
    for (std::uint32_t s = 0; s < strips && state == TaskState::Done; ++s) {
        std::uint32_t strip = firstStrip + s;
        std::uint32_t row = strip * m_in.rowsPerStrip;
        std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
        std::uint64_t size = 0;
        std::uint32_t piece = rows < m_in.rowsPerStrip ? 1 : 0;
        if (!m_file.Piece(m_input, strip, task.raw, size) ||
            !decoder->Decode(piece, task.raw.data(), size, task.decoded.data(), std::size_t{rows} * width * 2,
                             &task.warnings)) {
            state = TaskState::DecodeFailed;
            break;
        }
        for (std::uint32_t line = 0; line < rows; ++line)
            m_mapper.MapRow(task.decoded.data() + std::size_t{line} * width,
                            task.mapped.data() + std::size_t{row - task.firstRow + line} * width, width);
    }
    GiveBack(std::move(decoder));
    return state == TaskState::Done ? Encode(task) : state;
}

Pipeline::TaskState Pipeline::MapTileRows(Task& task)
{
    const std::size_t width = m_in.width;
    if (!Reserve(task.mapped, std::size_t{task.rows} * width))
        return TaskState::EncodeFailed;
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        std::uint32_t line = (task.firstRow + r) % m_in.tileLength;
        std::uint8_t* target = task.mapped.data() + std::size_t{r} * width;
        for (std::uint32_t across = 0; across < m_tilesAcross; ++across) {
            std::size_t x = std::size_t{across} * m_in.tileWidth;
            std::size_t count = std::min<std::size_t>(m_in.tileWidth, width - x);
            m_mapper.MapRow(m_tileRow.get() + across * tileSamples + std::size_t{line} * m_in.tileWidth, target + x,
                            count);
        }
    }
    return Encode(task);
}

Pipeline::TaskState Pipeline::Encode(Task& task)
{
    if (m_out.compression == COMPRESSION_NONE)
        return TaskState::Done;
    return EncodeStrips(m_out, task.firstRow, task.rows, task.mapped.data(), task.encoded) ? TaskState::Done
                                                                                           : TaskState::EncodeFailed;
}

// The rows of a piece the way the plain row loop reads them, stepping the bar as it does; the
// mapped rows are then written like any other piece's.
bool Pipeline::PlainRows(Task& task)
{
    if (!m_plainReader) {
        m_plainReader.reset(new (std::nothrow) RowReader);
        if (!m_plainReader || !m_plainReader->Open(m_input, m_in.width))
            return false;
    }
    if (!Reserve(task.mapped, std::size_t{task.rows} * m_in.width))
        return false;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        const std::int16_t* row = m_plainReader->ReadRow(task.firstRow + r);
        if (!row)
            return false;
        m_mapper.MapRow(row, task.mapped.data() + std::size_t{r} * m_in.width, m_in.width);
        m_progress.SendMessage(PBM_STEPIT);
    }
    return true;
}

std::uint32_t Pipeline::Steps(std::uint32_t rows)
{
    for (std::uint32_t r = 0; r < rows; ++r)
        m_progress.SendMessage(PBM_STEPIT);
    return rows;
}

// Writes a finished piece's strips, in order, and passes on its codec's warnings.
ConvertStatus Pipeline::Finish(Task& task, std::size_t firstStrip)
{
    for (const std::string& warning : task.warnings) {
        std::string::size_type split = warning.find('\n');
        TIFFWarning(warning.substr(0, split).c_str(), "%s", warning.c_str() + split + 1);
    }
    task.warnings.clear();
    const std::uint64_t strips = PiecesFor(task.rows, m_out.rowsPerStrip);
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t strip = static_cast<std::uint32_t>(firstStrip + s);
        tmsize_t written;
        if (m_out.compression == COMPRESSION_NONE) {
            std::uint32_t row = s * m_out.rowsPerStrip;
            std::uint32_t rows = std::min(m_out.rowsPerStrip, task.rows - row);
            tmsize_t size = static_cast<tmsize_t>(std::size_t{rows} * m_out.width);
            written = TIFFWriteRawStrip(m_output, strip, task.mapped.data() + std::size_t{row} * m_out.width, size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        } else {
            tmsize_t size = static_cast<tmsize_t>(task.encoded.sizes[s]);
            written =
                TIFFWriteRawStrip(m_output, strip, task.encoded.file.bytes.data() + task.encoded.offsets[s], size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        }
    }
    return ConvertStatus::Ok;
}

ConvertStatus Pipeline::RunStrips()
{
    const std::uint32_t rowsPerStrip = m_in.rowsPerStrip;
    const std::uint64_t stripBytes = std::uint64_t{rowsPerStrip} * m_in.width * 2;
    const std::uint32_t stripsPerTask =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kTaskInputBytes / stripBytes));
    const std::uint32_t rowsPerTask = stripsPerTask * rowsPerStrip;
    const std::uint32_t taskCount = static_cast<std::uint32_t>(PiecesFor(m_height, rowsPerTask));

    std::vector<Task>& tasks = m_tasks;
    std::uint32_t submitted = 0;
    for (std::uint32_t index = 0; index < taskCount; ++index) {
        for (; submitted < taskCount && submitted < index + m_inFlight; ++submitted) {
            Task& task = tasks[submitted % m_inFlight];
            task.firstRow = submitted * rowsPerTask;
            task.rows = std::min(rowsPerTask, m_height - task.firstRow);
            Submit(task, [this, &task] { return DecodeStrips(task); });
        }
        Task& task = tasks[index % m_inFlight];
        Wait(task);
        std::uint32_t stepsLeft = task.rows;
        if (task.state == TaskState::DecodeFailed) {
            task.warnings.clear();
            if (!PlainRows(task))
                return ConvertStatus::ReadFailed;
            stepsLeft = 0;
            task.state = Encode(task);
        }
        if (task.state == TaskState::EncodeFailed)
            return ConvertStatus::WriteFailed;
        ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
        if (status != ConvertStatus::Ok)
            return status;
        Steps(stepsLeft);
        task.state = TaskState::Idle;
    }
    return ConvertStatus::Ok;
}

ConvertStatus Pipeline::RunTiles()
{
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    const std::size_t tileBytes = tileSamples * 2;
    // Rows a mapping task takes: whole output strips, about as many bytes as a strip task.
    const std::uint32_t outRows = std::min(m_out.rowsPerStrip, m_height);
    const std::uint32_t rowsPerTask = outRows * static_cast<std::uint32_t>(std::max<std::uint64_t>(
                                                    1, kTaskInputBytes / (std::uint64_t{outRows} * m_in.width * 2)));
    std::vector<Task>& tasks = m_tasks;

    for (std::uint32_t top = 0; top < m_height; top += m_in.tileLength) {
        // The tile row's tiles, shared among the tasks in flight.
        std::atomic<bool> failed{false};
        std::vector<std::vector<std::string>> warnings(m_inFlight);
        for (unsigned worker = 0; worker < m_inFlight && worker < m_tilesAcross; ++worker) {
            Task& task = tasks[worker];
            Submit(task, [&, worker, top] {
                std::unique_ptr<Decoder> decoder = TakeDecoder();
                if (!decoder) {
                    failed = true;
                    return TaskState::DecodeFailed;
                }
                std::vector<std::uint8_t>& raw = m_tasks[worker].raw;
                for (std::uint32_t across = worker; across < m_tilesAcross && !failed; across += m_inFlight) {
                    ttile_t tile = TIFFComputeTile(m_input, across * m_in.tileWidth, top, 0, 0);
                    std::uint64_t size = 0;
                    if (!m_file.Piece(m_input, tile, raw, size) ||
                        !decoder->Decode(0, raw.data(), size, m_tileRow.get() + across * tileSamples, tileBytes,
                                         &warnings[worker]))
                        failed = true;
                }
                GiveBack(std::move(decoder));
                return failed ? TaskState::DecodeFailed : TaskState::Done;
            });
        }
        WaitForAll();
        for (Task& task : tasks)
            task.state = TaskState::Idle;

        const std::uint32_t rowsHere = std::min(m_in.tileLength, m_height - top);
        if (failed) {
            // The plain path reads the tile row again, tile by tile, and reports what fails.
            for (std::uint32_t done = 0; done < rowsHere; done += rowsPerTask) {
                Task& task = tasks[0];
                task.firstRow = top + done;
                task.rows = std::min(rowsPerTask, rowsHere - done);
                if (!PlainRows(task))
                    return ConvertStatus::ReadFailed;
                if (Encode(task) != TaskState::Done)
                    return ConvertStatus::WriteFailed;
                ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
                if (status != ConvertStatus::Ok)
                    return status;
            }
            continue;
        }
        for (std::vector<std::string>& list : warnings)
            for (std::string& warning : list)
                tasks[0].warnings.push_back(std::move(warning));

        const std::uint32_t taskCount = static_cast<std::uint32_t>(PiecesFor(rowsHere, rowsPerTask));
        std::uint32_t submitted = 0;
        for (std::uint32_t index = 0; index < taskCount; ++index) {
            for (; submitted < taskCount && submitted < index + m_inFlight; ++submitted) {
                Task& task = tasks[submitted % m_inFlight];
                task.firstRow = top + submitted * rowsPerTask;
                task.rows = std::min(rowsPerTask, rowsHere - submitted * rowsPerTask);
                Submit(task, [this, &task] { return MapTileRows(task); });
            }
            Task& task = tasks[index % m_inFlight];
            Wait(task);
            if (task.state != TaskState::Done)
                return ConvertStatus::WriteFailed;
            ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
            if (status != ConvertStatus::Ok)
                return status;
            Steps(task.rows);
            task.state = TaskState::Idle;
        }
    }
    return ConvertStatus::Ok;
}

} // namespace

std::optional<ConvertStatus> ConvertRowsInParallel(TIFF* input, TIFF* output, const RowMapper& mapper,
                                                   CProgressCtrl& progress)
{
    Pipeline pipeline(input, output, mapper, progress);
    if (!pipeline.Prepare())
        return std::nullopt;
    return pipeline.Run();
}
