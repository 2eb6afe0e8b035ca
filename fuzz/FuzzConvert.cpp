// libFuzzer target: arbitrary bytes as the conversion job's input file. Whatever they are,
// the job must end without a crash, a leak or a sanitizer report, with either a message and
// nothing left in the folder, or an output that is exactly the mapped input. Each input is
// converted twice: by the worker threads' strip pipeline (taken here even for tiny images)
// and by the plain row loop; both must end the same way, write the same bytes and send the
// bar the same messages, all on the calling thread.
#include "ConvertFile.h"
#include "ReferenceImage.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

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

// The folder's entries other than the input.
std::vector<std::string> Leftovers()
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(g_folder.c_str())) {
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "entrada.tif")
                names.push_back(name);
        }
        closedir(folder);
    }
    return names;
}

void RemoveFolder() { std::filesystem::remove_all(g_folder); }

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

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, count);
        std::fclose(file);
    }
    return bytes;
}

// The bar's messages, as a count and a running hash, and whether any came from another
// thread than the job's.
class ProgressRecord : public ProgressView {
public:
    void OnProgressMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (std::this_thread::get_id() != m_caller)
            m_foreign = true;
        ++m_count;
        for (std::uint64_t value : {std::uint64_t{message}, std::uint64_t{wParam}, static_cast<std::uint64_t>(lParam)})
            m_hash = (m_hash ^ value) * 0x100000001B3u;
    }
    void ShowProgress(int, int, int) override {}

    std::uint64_t m_count = 0;
    std::uint64_t m_hash = 0xCBF29CE484222325u;
    bool m_foreign = false;

private:
    std::thread::id m_caller = std::this_thread::get_id();
};

struct Run {
    ConvertStatus status;
    ProgressRecord record;
};

// One conversion of the input to g_outputPath, with the checks that hold for either path.
void Convert(bool rowByRow, Run& run)
{
    CString output = g_outputPath.c_str();
    CProgressCtrl progress;
    progress.AttachView(&run.record);
    ConvertOptions options;
    options.rule = MappingRule::Default;
    options.engine = rowByRow ? Engine::RowLoop : Engine::Pipeline;
    run.status = RunConversion(g_inputPath.c_str(), output, progress, options);

    const char* path = rowByRow ? "plain row loop" : "pipeline";
    if (progress.GetPos() != 0)
        Fail("the progress bar was not reset", path);
    if (run.record.m_foreign)
        Fail("the bar was driven from another thread", path);
    std::vector<std::string> left = Leftovers();
    if (run.status != ConvertStatus::Ok) {
        if (std::strlen(StatusMessage(run.status)) == 0)
            Fail("a failure without a message", path);
        if (!left.empty())
            Fail("a failed conversion left a file behind", left.front());
    } else if (left.size() != 1 || left.front() != "saida.tif") {
        Fail("a conversion that succeeded left something other than its output", path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(g_inputPath.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        Fail("cannot write the input file");

    Run pipeline, plain;
    Convert(false, pipeline);
    std::string pipelineBytes;
    if (pipeline.status == ConvertStatus::Ok) {
        std::string wrong = CheckConversion(g_inputPath, g_outputPath, MappingRule::Default, kCompareLimit);
        if (!wrong.empty())
            Fail("wrong output", wrong);
        pipelineBytes = ReadBytes(g_outputPath);
        std::remove(g_outputPath.c_str());
    }

    Convert(true, plain);
    if (plain.status != pipeline.status)
        Fail("the pipeline and the plain row loop end differently",
             std::to_string(static_cast<int>(pipeline.status)) + " and " + std::to_string(static_cast<int>(plain.status)));
    if (plain.record.m_count != pipeline.record.m_count || plain.record.m_hash != pipeline.record.m_hash)
        Fail("the pipeline and the plain row loop drive the bar differently",
             std::to_string(pipeline.record.m_count) + " and " + std::to_string(plain.record.m_count) + " messages");
    if (plain.status == ConvertStatus::Ok) {
        if (ReadBytes(g_outputPath) != pipelineBytes)
            Fail("the pipeline and the plain row loop write different files");
        std::remove(g_outputPath.c_str());
    }
    return 0;
}
