// libFuzzer target: arbitrary bytes as the conversion job's input file. Whatever they are,
// the job must end without a crash, a leak or a sanitizer report, with either a message and
// nothing left in the folder, or an output that is exactly the mapped input. Each input is
// converted twice: by the worker threads' strip pipeline (taken here even for tiny images)
// and by the plain row loop; both must end the same way, write the same bytes and tell the
// progress the same steps, all on the calling thread.
#include "BothEngines.h"
#include "ReferenceImage.h"
#include "pardovex/Messages.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace pardovex;

namespace {

std::string g_folder;
std::string g_inputPath;
std::string g_outputPath;

// Outputs larger than this are checked for their structure only.
constexpr std::uint64_t kCompareLimit = 1u << 22;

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder in memory where there is one: every input is written to a file.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/pardovex-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("cannot make a working folder");
    g_folder = pattern;
    g_inputPath = g_folder + "/entrada.tif";
    g_outputPath = g_folder + "/saida.tif";
    std::atexit(RemoveFolder);
    // The library's reports of damaged files would drown the fuzzer's own.
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
    return 0;
}

namespace {

// The checks that hold for either engine.
void CheckRun(const EngineRun& run, const char* engine)
{
    if (!run.endedAsBegun)
        Fail("the progress was not told the end once, after the rows", engine);
    if (!run.allOnCallingThread)
        Fail("the progress was told from another thread", engine);
    if (run.status != ConvertStatus::Ok) {
        if (std::strlen(StatusMessage(run.status)) == 0)
            Fail("a failure without a message", engine);
        if (!run.leftInFolder.empty())
            Fail("a failed conversion left a file behind", run.leftInFolder.front());
    } else if (run.leftInFolder != std::vector<std::string>{"saida.tif"}) {
        Fail("a conversion that succeeded left something other than its output", engine);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(g_inputPath.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        Fail("cannot write the input file");

    BothEnginesOptions options;
    options.conversion.rule = MappingRule::Default;
    options.keepSteps = false;
    bool checked = false; // the first output; the second must be the same bytes
    options.inspect = [&checked](const std::string& output) {
        if (checked)
            return;
        checked = true;
        std::string wrong = CheckConversion(g_inputPath, output, MappingRule::Default, kCompareLimit);
        if (!wrong.empty())
            Fail("wrong output", wrong);
    };
    BothEngineRuns runs = ConvertWithBothEngines(g_inputPath, g_outputPath, options);
    CheckRun(runs.pipeline, "pipeline");
    CheckRun(runs.rowLoop, "plain row loop");
    std::string disagreement = EnginesDisagree(runs);
    if (!disagreement.empty())
        Fail("the engines disagree", disagreement);
    return 0;
}
