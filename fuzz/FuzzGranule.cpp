// libFuzzer target: arbitrary bytes as an HDF-EOS2 granule. The checks made before HDF4 and
// HDF-EOS read a file run here, in this process; the reading itself runs in the helper
// process the job starts, whose crashes are the job's read failures. Whatever the bytes,
// the listing and the conversion of the first convertible field, by both engines, must end
// without a crash, a leak or a sanitizer report here, with a message and nothing left in the
// folder, or a whole 8-bit image of the field's grid, the same from both engines.
#include "GranuleChecks.h"
#include "TestFiles.h"
#include "pardovex/Conversion.h"
#include "pardovex/Granule.h"
#include "pardovex/Messages.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

using namespace pardovex;

namespace {

std::string g_folder;
std::string g_inputPath;

void Quiet(const char*, const char*, va_list) {}

[[noreturn]] void Fail(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "pardovex-fuzz: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

void RemoveFolder()
{
    std::filesystem::remove_all(g_folder);
}

// The output's bytes, or "" when the job failed and, as it must, left nothing.
std::string ConvertWith(Engine engine, const std::string& output)
{
    ConvertOptions options;
    options.engine = engine;
    options.rule = MappingRule::Default;
    ConvertResult result = Convert(g_inputPath, output, options);
    if (!result.Ok()) {
        if (ListFolder(g_folder) != std::vector<std::string>{"entrada.hdf"})
            Fail("a failed conversion left a file", ResultMessage(result));
        return "";
    }
    TiffContents tiff = ReadTiff(output);
    if (!tiff.opened || tiff.bitsPerSample != 8 || tiff.samples8.size() != std::size_t{tiff.width} * tiff.height ||
        tiff.width == 0)
        Fail("not a whole 8-bit image");
    std::string bytes = ReadFileBytes(output);
    std::filesystem::remove(output);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/pardovex-fuzz-granule-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("cannot make a working folder");
    g_folder = pattern;
    g_inputPath = g_folder + "/entrada.hdf";
    std::atexit(RemoveFolder);
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The structure metadata's check, on the bytes as a text.
    std::vector<StructureGrid> grids;
    HasSoundStructure(std::string_view(reinterpret_cast<const char*>(data), size), grids);

    FILE* file = std::fopen(g_inputPath.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        Fail("cannot write the input file");
    HasSoundDescriptors(g_inputPath.c_str());
    std::vector<GranuleGrid> contents;
    ReadGranuleContents(g_inputPath, contents);

    const std::string pipeline = ConvertWith(Engine::Pipeline, g_folder + "/saida.tif");
    const std::string rowLoop = ConvertWith(Engine::RowLoop, g_folder + "/saida.tif");
    if (pipeline != rowLoop)
        Fail("the engines disagree");
    return 0;
}
