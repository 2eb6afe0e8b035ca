// The damaged-file corpus (made from valid files by make_corpus.py when the tests are
// built) and the fuzzer's findings, through pardovex-batch: every file must end with a known
// Portuguese message and nothing at its output path, or with an output that is exactly the
// mapped input; never a crash, a partial file or a temporary file left behind.
#include "ReferenceImage.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

using namespace pardovex;

namespace {

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const std::string& name : ListFolder(folder))
        paths.push_back(folder + "/" + name);
    return paths;
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Runs the batch converter (under the given tool, if any) over inputs and checks every
// file's ending; returns how many were converted.
int ExpectEveryFileEndsCleanly(const std::vector<std::string>& inputs, const std::vector<std::string>& tool = {})
{
    TempFolder scratch;
    const std::string out = scratch / "saidas";
    std::filesystem::create_directory(out);
    const unsigned jobs = std::max(2u, std::thread::hardware_concurrency());
    // The inputs go in a list: the corpus's paths, under a deep checkout, outgrow the
    // system's limit on a command line.
    const std::string list = scratch / "entradas.lista";
    std::string listed;
    for (const std::string& input : inputs)
        listed += input + '\0';
    EXPECT_TRUE(WriteFileBytes(list, listed));
    std::vector<std::string> argv = tool;
    argv.insert(argv.end(), {PARDOVEX_BATCH, "-q", "--rule=default", "-j", std::to_string(jobs), "-o", out, "-0",
                             "--files-from=" + list});
    ProgramRun run = RunProgram(argv, scratch.Path());

    std::map<std::string, std::vector<std::string>> errors;
    for (const auto& [input, message] : BatchErrors(run.err))
        errors[input].push_back(message);
    std::vector<std::string> faults; // one line per file that did not end cleanly
    if (run.status != (errors.empty() ? 0 : 1))
        faults.push_back("the batch converter ended with status " + std::to_string(run.status));

    int converted = 0;
    std::map<std::string, int> endings;
    std::vector<std::string> expectedOutputs;
    for (const std::string& input : inputs) {
        const std::string output = out + "/" + NameOf(input);
        // A failure on the output side names the output.
        auto error = errors.find(input);
        if (error == errors.end())
            error = errors.find(output);
        if (error != errors.end()) {
            const std::string& message = error->second.front();
            if (error->second.size() != 1)
                faults.push_back(input + ": more than one error line");
            if (!IsKnownMessage(message))
                faults.push_back(input + ": unknown message: " + message);
            if (FileExists(output))
                faults.push_back(input + ": a failed conversion left an output");
            ++endings[message];
            continue;
        }
        ++converted;
        ++endings["convertido"];
        expectedOutputs.push_back(NameOf(input));
        std::string wrong = CheckConversion(input, output, MappingRule::Default, 1u << 24);
        if (!wrong.empty())
            faults.push_back(input + ": " + wrong);
    }
    for (const auto& [file, messages] : errors)
        if (std::find(inputs.begin(), inputs.end(), file) == inputs.end() &&
            std::none_of(inputs.begin(), inputs.end(),
                         [&, &file = file](const std::string& input) { return out + "/" + NameOf(input) == file; }))
            faults.push_back("an error line names neither an input nor its output: " + file);
    std::sort(expectedOutputs.begin(), expectedOutputs.end());
    for (const std::string& name : ListFolder(out))
        if (!std::binary_search(expectedOutputs.begin(), expectedOutputs.end(), name))
            faults.push_back("left in the output folder: " + name);

    std::string report;
    for (std::size_t i = 0; i < faults.size() && i < 40; ++i)
        report += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " files did not end cleanly:\n" << report;

    for (const auto& [ending, count] : endings)
        std::printf("%6d  %s\n", count, ending.c_str());
    return converted;
}

TEST(DamagedCorpus, EveryFileEndsWithAMessageOrACorrectOutput)
{
    std::vector<std::string> corpus = FilesIn(PARDOVEX_CORPUS_DIR);
    ASSERT_GT(corpus.size(), 1000u) << "the corpus was not made";
    int converted = ExpectEveryFileEndsCleanly(corpus);
    // The valid controls, and damage that the library repairs, convert.
    EXPECT_GT(converted, 50);
}

TEST(FuzzFindings, EveryFileEndsWithAMessageOrACorrectOutput)
{
    std::vector<std::string> findings = FilesIn(PARDOVEX_REGRESSIONS_DIR);
    ASSERT_FALSE(findings.empty());
    ExpectEveryFileEndsCleanly(findings);
}

// Memory errors the sanitizers cannot see inside the TIFF libraries: reads of uninitialised
// memory, and leaks. Valgrind runs a program's threads one at a time, so the corpus goes
// through in a few processes, each with every few-th file, that the test runner can run side
// by side.
constexpr int kValgrindShards = 4;

class DamagedCorpusUnderValgrind : public testing::TestWithParam<int> {};

TEST_P(DamagedCorpusUnderValgrind, EveryFileEndsCleanly)
{
#ifdef PARDOVEX_SANITIZED
    GTEST_SKIP() << "valgrind does not run sanitized programs";
#endif
    if (system("valgrind --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    TempFolder logs;
    const std::string log = logs / "valgrind.txt";
    std::vector<std::string> all = FilesIn(PARDOVEX_CORPUS_DIR);
    std::vector<std::string> findings = FilesIn(PARDOVEX_REGRESSIONS_DIR);
    all.insert(all.end(), findings.begin(), findings.end());
    std::vector<std::string> inputs;
    for (std::size_t i = GetParam(); i < all.size(); i += kValgrindShards)
        inputs.push_back(all[i]);
    ASSERT_FALSE(inputs.empty());
    ExpectEveryFileEndsCleanly(inputs, {"valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
                                        "--show-leak-kinds=definite,indirect",
                                        "--errors-for-leak-kinds=definite,indirect", "--log-file=" + log});
    EXPECT_EQ(ReadFileBytes(log), "");
}

INSTANTIATE_TEST_SUITE_P(Shards, DamagedCorpusUnderValgrind, testing::Range(0, kValgrindShards));

} // namespace
