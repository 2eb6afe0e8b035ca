// Damaged and crafted granules through pardovex-batch: each ends with known messages and no
// output, or with outputs that are whole 8-bit images of its grid; never a crash, a hang, a
// partial file or a temporary file left behind. HDF4 itself may crash on some of them, inside
// the reader process that reads for the job, which the job reports as a damaged file.
#include "DamagedGranules.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace {

// The granule an item of the batch came from: "GRANULE" or "GRANULE:FIELD".
std::string GranuleOf(const std::string& item)
{
    std::size_t extension = item.find(".hdf");
    return extension == std::string::npos ? item : item.substr(0, extension + 4);
}

void ExpectEveryGranuleEndsCleanly(const std::vector<std::string>& tool, const std::string& log = "")
{
    TempFolder scratch;
    const std::string in = scratch / "granulos", out = scratch / "saidas";
    std::filesystem::create_directory(in);
    std::filesystem::create_directory(out);
    std::vector<std::string> names = WriteDamagedGranules(in);
    ASSERT_GT(names.size(), 150u);

    std::vector<std::string> argv = tool;
    argv.insert(argv.end(), {PARDOVEX_BATCH, "-q", "-j",
                             std::to_string(std::max(2u, std::thread::hardware_concurrency())), "-o", out});
    for (const std::string& name : names)
        argv.push_back(in + "/" + name);
    ProgramRun run = RunProgram(argv, scratch.Path());

    std::vector<std::string> faults;
    std::map<std::string, int> failedItems;
    for (const auto& [item, message] : BatchErrors(run.err)) {
        if (!IsKnownMessage(message))
            faults.push_back(item + ": unknown message: " + message);
        ++failedItems[GranuleOf(item)];
    }
    if (run.status != (failedItems.empty() ? 0 : 1))
        faults.push_back("the batch converter ended with status " + std::to_string(run.status));

    // Every output is a whole 8-bit image of its granule's 40 x 30 grid.
    std::set<std::string> converted;
    for (const std::string& output : ListFolder(out)) {
        TiffContents tiff = ReadTiff(out + "/" + output);
        if (!tiff.opened || tiff.bitsPerSample != 8 || tiff.samples8.size() != std::size_t{tiff.width} * tiff.height)
            faults.push_back("not a whole 8-bit image: " + output);
        converted.insert(output.substr(0, output.find('.')));
    }
    for (const char* control :
         {"controle-inteiro", "controle-blocos", "atributo-preenchimento-de-400-caracteres",
          "atributo-faixa-de-um-valor", "atributo-preenchimento-int8", "atributo-preenchimento-nan"})
        if (!converted.count(control) || failedItems.count(in + "/" + control + ".hdf"))
            faults.push_back(std::string("a granule that should convert did not: ") + control);
    for (const char* refused :
         {"texto", "hdf4-sem-hdf-eos", "metadados-projecao-utm", "metadados-grade-mais-larga",
          "metadados-grade-de-2-31-colunas", "cortado-12-de-24", "dados-externos-fifo", "dados-externos-arquivo",
          "elemento-de-codigo-4", "elemento-de-codigo-6", "elemento-de-codigo-7", "elemento-de-codigo-99",
          "metadados-nome-da-grade-de-65-bytes", "metadados-nome-de-dimensao-de-64-bytes"})
        if (converted.count(refused) || !failedItems.count(in + "/" + refused + ".hdf"))
            faults.push_back(std::string("converted, or failed without a message: ") + refused);
    if (!log.empty() && !ReadFileBytes(log).empty())
        faults.push_back("valgrind reported:\n" + ReadFileBytes(log).substr(0, 4000));

    std::string report;
    for (std::size_t i = 0; i < faults.size() && i < 40; ++i)
        report += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report;
    std::printf("%zu granules, %zu outputs, %zu granules with failures\n", names.size(), ListFolder(out).size(),
                failedItems.size());
}

TEST(DamagedGranules, EveryGranuleEndsWithAMessageOrWholeOutputs)
{
    ExpectEveryGranuleEndsCleanly({});
}

// The program's own memory use under valgrind, with the libraries' reader processes left
// unwatched: HDF4's errors on the damaged files happen there, and end there.
TEST(DamagedGranules, UnderValgrind)
{
#ifdef PARDOVEX_SANITIZED
    GTEST_SKIP() << "valgrind does not run sanitized programs";
#endif
    if (system("valgrind --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    TempFolder logs;
    const std::string log = logs / "valgrind.txt";
    ExpectEveryGranuleEndsCleanly({"valgrind", "-q", "--error-exitcode=99", "--child-silent-after-fork=yes",
                                   "--leak-check=full", "--show-leak-kinds=definite,indirect",
                                   "--errors-for-leak-kinds=definite,indirect", "--log-file=" + log},
                                  log);
}

} // namespace
