// libFuzzer target: arbitrary bytes as the conversion job's input file. Whatever they are,
// the job must end without a crash, a leak or a sanitizer report, with either a message and
// nothing left in the folder, or an output that is exactly the mapped input.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(g_inputPath.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        Fail("cannot write the input file");

    CString output = g_outputPath.c_str();
    CProgressCtrl progress;
    ConvertOptions options;
    options.rule = MappingRule::Default;
    ConvertStatus status = RunConversion(g_inputPath.c_str(), output, progress, options);

    if (progress.GetPos() != 0)
        Fail("the progress bar was not reset");
    if (status != ConvertStatus::Ok) {
        if (std::strlen(StatusMessage(status)) == 0)
            Fail("a failure without a message");
        if (!Leftovers().empty())
            Fail("a failed conversion left a file behind", Leftovers().front());
        return 0;
    }

    std::vector<std::string> left = Leftovers();
    if (left.size() != 1 || left.front() != "saida.tif")
        Fail("a conversion that succeeded left something other than its output");
    std::string wrong = CheckConversion(g_inputPath, g_outputPath, MappingRule::Default, kCompareLimit);
    if (!wrong.empty())
        Fail("wrong output", wrong);
    std::remove(g_outputPath.c_str());
    return 0;
}
