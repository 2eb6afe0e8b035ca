// pardovex-batch as a script would run it: exit status, what it prints, what it writes.
#include "RunProgram.h"
#include "TestFiles.h"
#include "pardovex/MappingRule.h"

#include <gtest/gtest.h>

using pardovex::MappingRule;
using pardovex::MapSample;

#include <algorithm>
#include <cctype>
#include <functional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

using RunResult = ProgramRun;

// The environment is handed on to RunProgram for the tests that compare messages in Portuguese;
// the others leave it empty. The program's path is put into a copy of args, so the caller's list
// is not changed.
RunResult RunBatch(const TempFolder& folder, std::vector<std::string> args,
                   const std::vector<std::string>& environment = {})
{
    args.insert(args.begin(), PARDOVEX_BATCH);
    return RunProgram(args, folder.Path(), environment);
}

// The expected bytes come from the library's own MapSample. The tests therefore check that the
// program picks the right rule and keeps the pixels in order, and not the mapping itself.
std::vector<std::uint8_t> Mapped(MappingRule rule, const TestImage& image)
{
    std::vector<std::uint8_t> mapped;
    for (std::int16_t s : SamplesOf(image))
        mapped.push_back(MapSample(rule, s));
    return mapped;
}

// The environment of a Portuguese user, from a locale made in folder for the test; empty
// when the system has no source for it.
std::vector<std::string> PortugueseEnvironment(const TempFolder& folder)
{
    const std::string locales = folder / "locales";
    // The compiled locale is named as LC_ALL names it below, because it is looked up by that name
    // in the LOCPATH folder. A system without localedef or the pt_BR source ends here with an
    // empty list, and the callers skip their test.
    if (mkdir(locales.c_str(), 0755) != 0 ||
        RunProgram({"localedef", "-i", "pt_BR", "-f", "UTF-8", locales + "/pt_BR.UTF-8"}, folder.Path()).status != 0)
        return {};
    // glibc keeps the locale folders LOCPATH names in a list it never frees: no leak of the
    // program's. The suppression lives beside the locale, in a folder whose path holds no space.
    const std::string suppressions = folder / "locale-leak.supp";
    if (!WriteFileBytes(suppressions, "leak:__argz_add_sep\n"))
        return {};
    // print_suppressions=0 keeps the leak checker from listing the suppressions it used on
    // standard error, which some tests compare as a whole. In a build without the checker the
    // variable has no effect.
    return {"LOCPATH=" + locales, "LC_ALL=pt_BR.UTF-8",
            "LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions};
}

// 1200 samples that climb by 53 from -30000, over nearly the whole range of int16_t. The last 15
// go past 32767 and wrap in the cast: i = 1185 gives 32805, stored as -32731.
TestImage SmallImage()
{
    TestImage image;
    image.width = 40;
    image.height = 30;
    for (int i = 0; i < 1200; ++i)
        image.samples.push_back(static_cast<std::int16_t>(i * 53 - 30000));
    return image;
}

TEST(Batch, ConvertsOneFileAndCompletesTheOutputName)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "MOD13Q1_NDVI.tif", SmallImage()));
    // The output is named without an extension, and .tif is added. The expected mapping is the
    // index one, chosen by the NDVI in the input's name.
    RunResult run = RunBatch(folder, {folder / "MOD13Q1_NDVI.tif", folder / "saida"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // A single conversion prints its line and no closing count; that comes with -o or -n.
    EXPECT_EQ(run.out, folder / "MOD13Q1_NDVI.tif" + " -> " + folder / "saida.tif" + "\n");
    EXPECT_EQ(ReadTiff(folder / "saida.tif").samples8, Mapped(MappingRule::Index, SmallImage()));
}

// As cp and mv do: the input's own name inside an existing folder, followed through a link,
// completed like any other name.
TEST(Batch, AnExistingFolderAsTheOutputTakesTheInputsName)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "saida").c_str(), 0755), 0);
    // The target is relative, so it is looked up from the folder the link stands in and holds
    // wherever the temporary folder is made.
    ASSERT_EQ(symlink("saida", (folder / "ligada").c_str()), 0);
    ASSERT_TRUE(WriteTestTiff(folder / "MOD13Q1_NDVI.tif", SmallImage()));
    ASSERT_TRUE(WriteTestTiff(folder / "banda", SmallImage()));
    // The second input has no extension and its output is given with a slash at the end: the name
    // must get .tif, and the slash must not be doubled.
    for (auto [input, output, written] : {std::tuple{"MOD13Q1_NDVI.tif", "saida", "saida/MOD13Q1_NDVI.tif"},
                                          std::tuple{"banda", "ligada/", "ligada/banda.tif"}}) {
        RunResult run = RunBatch(folder, {folder / input, folder / output});
        EXPECT_EQ(run.status, 0) << run.err;
        // The path is printed as the user gave it, through the link, and not as the folder it
        // leads to.
        EXPECT_EQ(run.out, folder / input + " -> " + folder / written + "\n");
    }
    EXPECT_EQ(ListFolder(folder / "saida"), (std::vector<std::string>{"MOD13Q1_NDVI.tif", "banda.tif"}));
    // Nothing in the name banda points to a rule, so the default one applies.
    EXPECT_EQ(ReadTiff(folder / "saida/banda.tif").samples8, Mapped(MappingRule::Default, SmallImage()));
}

// One line per failure: the file it concerns (the input, or the output the user named), the
// message, and the system's reason in the user's language; Portuguese here, from a locale
// made for the test.
TEST(Batch, FailureLinesNameTheFileAndTheSystemsReason)
{
    TempFolder folder;
    const std::vector<std::string> portuguese = PortugueseEnvironment(folder);
    // The lines expected below hold the system's own words in Portuguese, which cannot be had
    // without the locale.
    if (portuguese.empty())
        GTEST_SKIP() << "no pt_BR locale source (package locales)";
    ASSERT_TRUE(WriteTestTiff(folder / "entrada.tif", SmallImage()));
    ASSERT_TRUE(WriteFileBytes(folder / "quebrado.tif", "não é TIFF"));
    ASSERT_EQ(mkdir((folder / "pasta.tif").c_str(), 0755), 0);
    // A folder stands where the output file would go. As pasta.tif is a folder, the input's name
    // is added to it, and pasta.tif/entrada.tif is a folder too, hence the system's reason in the
    // last case.
    ASSERT_EQ(mkdir((folder / "pasta.tif/entrada.tif").c_str(), 0755), 0);
    struct Case {
        std::string input, output, line;
    };
    // The first two lines name the input, the last two the output. The damaged file has no reason
    // after its message: reading it worked, and it is the content that is wrong.
    for (const Case& c : {
             Case{"ausente.tif", "a.tif", "ausente.tif: Erro no arquivo: Arquivo ou diretório inexistente"},
             Case{"quebrado.tif", "a.tif", "quebrado.tif: Erro no arquivo"},
             Case{"entrada.tif", "nao/existe/x.tif",
                  "nao/existe/x.tif: Erro ao criar o arquivo de saída: Arquivo ou diretório inexistente"},
             Case{"entrada.tif", "pasta.tif",
                  "pasta.tif/entrada.tif: Erro ao criar o arquivo de saída: É um diretório"},
         }) {
        RunResult run = RunBatch(folder, {"-q", folder / c.input, folder / c.output}, portuguese);
        EXPECT_EQ(run.status, 1);
        // Other lines may stand beside the program's own, such as the TIFF library's report on the
        // damaged file, so those with the program's prefix are picked out. Exactly one is
        // expected.
        std::vector<std::string> ours;
        for (const std::string& line : LinesOf(run.err))
            if (line.rfind("pardovex-batch: ", 0) == 0)
                ours.push_back(line);
        EXPECT_EQ(ours, std::vector<std::string>{"pardovex-batch: " + folder / c.line}) << run.err;
    }
}

TEST(Batch, ConvertsManyIntoAFolderAndReportsEachFailure)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "saida").c_str(), 0755), 0);
    ASSERT_TRUE(WriteTestTiff(folder / "a_QC.tif", SmallImage()));
    ASSERT_TRUE(WriteTestTiff(folder / "b.tif", SmallImage()));
    ASSERT_TRUE(WriteFileBytes(folder / "quebrado.tif", "não é TIFF"));

    // The two bad inputs stand between the two good ones, so b.tif is converted only if the batch
    // goes on after a failure.
    RunResult run = RunBatch(folder, {"-q", "-j", "2", "-o", folder / "saida", folder / "a_QC.tif",
                                      folder / "quebrado.tif", folder / "ausente.tif", folder / "b.tif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Two jobs may fail in either order, so each line is looked for by itself. The damaged file's
    // line ends at the message; the missing one's goes on with the system's reason, left out here
    // because its language depends on the locale.
    EXPECT_NE(run.err.find(folder / "quebrado.tif" + ": Erro no arquivo\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(folder / "ausente.tif" + ": Erro no arquivo: "), std::string::npos) << run.err;
    EXPECT_EQ(ListFolder(folder / "saida"), (std::vector<std::string>{"a_QC.tif", "b.tif"}));
    // QC in the name chooses the quality rule, and b.tif falls back on the default one.
    EXPECT_EQ(ReadTiff(folder / "saida/a_QC.tif").samples8, Mapped(MappingRule::Quality, SmallImage()));
    EXPECT_EQ(ReadTiff(folder / "saida/b.tif").samples8, Mapped(MappingRule::Default, SmallImage()));
}

TEST(Batch, RuleOptionOverridesThePathLetters)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestTiff(folder / "MOD13Q1_NDVI.tif", SmallImage()));
    // The input's name asks for the index rule. The first two options go against it, and auto
    // gives the choice back to the name.
    for (auto [option, rule] :
         {std::pair{"--rule=quality", MappingRule::Quality}, std::pair{"--rule=default", MappingRule::Default},
          std::pair{"--rule=auto", MappingRule::Index}}) {
        // Each pass writes over the out.tif of the one before, so the check that follows also
        // shows that an existing output is replaced when -n is not given.
        RunResult run = RunBatch(folder, {option, folder / "MOD13Q1_NDVI.tif", folder / "out.tif"});
        EXPECT_EQ(run.status, 0) << option << run.err;
        EXPECT_EQ(ReadTiff(folder / "out.tif").samples8, Mapped(rule, SmallImage())) << option;
    }
}

TEST(Batch, TwoInputsOfTheSameNameAreNotWrittenOverEachOther)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "um").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder / "dois").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder / "saida").c_str(), 0755), 0);
    ASSERT_TRUE(WriteTestTiff(folder / "um/banda.tif", SmallImage()));
    ASSERT_TRUE(WriteTestTiff(folder / "dois/banda.tif", SmallImage()));
    // Both inputs would become saida/banda.tif. The first keeps the output, and the second is
    // refused under its own name, so the message tells the user which file was not converted.
    RunResult run =
        RunBatch(folder, {"-j1", "-o", folder / "saida", folder / "um/banda.tif", folder / "dois/banda.tif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(folder / "dois/banda.tif" + ": "), std::string::npos) << run.err;
    EXPECT_EQ(ListFolder(folder / "saida"), (std::vector<std::string>{"banda.tif"}));
}

// An interrupted batch run again with -n: what is there stays as it is, what is not (an
// absent output, or only a temporary left by a killed run) converts, and the count says which.
TEST(Batch, NoClobberSkipsOnlyOutputsThatAreFiles)
{
    TempFolder folder;
    // The last of these is a folder with the name of an output, which -n must not take for a
    // finished file. It is made after saida, as mkdir does not make parents.
    for (const char* sub : {"d", "saida", "saida/pasta_QC.tif"})
        ASSERT_EQ(mkdir((folder / sub).c_str(), 0755), 0);
    for (const char* name : {"d/feito_QC.tif", "d/novo_QC.tif", "d/pasta_QC.tif"})
        ASSERT_TRUE(WriteTestTiff(folder / name, SmallImage()));
    ASSERT_TRUE(WriteFileBytes(folder / "d/quebrado_QC.tif", "não é TIFF"));
    ASSERT_TRUE(WriteFileBytes(folder / "saida/feito_QC.tif", "anterior"));
    // What a killed run leaves: a temporary under a name of its own beside the output. novo_QC.tif
    // itself is absent, so it must be converted.
    ASSERT_TRUE(WriteFileBytes(folder / "saida/.pardovex-tmp-novo_QC.tif-a1B2c3", "pela metade"));

    RunResult run =
        RunBatch(folder, {"-n", "-j1", "-o", folder / "saida", folder / "d/feito_QC.tif", folder / "d/novo_QC.tif",
                          folder / "d/pasta_QC.tif", folder / "d/quebrado_QC.tif"});
    EXPECT_EQ(run.status, 1) << run.err;
    // The four inputs are one skipped, one converted and two failed: the output that is a folder
    // and the damaged file. A skipped input has its line too, marked as already there, and the
    // failures are on standard error.
    EXPECT_EQ(run.out, folder / "d/feito_QC.tif" + " -> " + folder / "saida/feito_QC.tif" + " (já existia)\n" +
                           folder / "d/novo_QC.tif" + " -> " + folder / "saida/novo_QC.tif" + "\n" +
                           "Convertidos: 1, pulados (a saída já existia): 1, com falha: 2\n");
    // The folder does not count as done. The conversion is tried, and creating the output fails.
    EXPECT_NE(run.err.find(folder / "saida/pasta_QC.tif" + ": Erro ao criar o arquivo de saída: "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(folder / "d/quebrado_QC.tif" + ": Erro no arquivo\n"), std::string::npos) << run.err;
    // The old content was never a TIFF, so it also shows that -n does not look into the file.
    EXPECT_EQ(ReadFileBytes(folder / "saida/feito_QC.tif"), "anterior");
    EXPECT_EQ(ReadTiff(folder / "saida/novo_QC.tif").samples8, Mapped(MappingRule::Quality, SmallImage()));

    // Everything there: nothing converts, and that is no failure.
    RunResult again =
        RunBatch(folder, {"-n", "-o", folder / "saida", folder / "d/feito_QC.tif", folder / "d/novo_QC.tif"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("Convertidos: 0, pulados (a saída já existia): 2, com falha: 0\n"), std::string::npos)
        << again.out;
    // An output that is the input itself is the job's refusal, not a finished output.
    RunResult own = RunBatch(folder, {"-n", folder / "d/novo_QC.tif", folder / "d/novo_QC.tif"});
    // The output exists, so a test for existence alone would count it as skipped and exit with 0.
    EXPECT_EQ(own.status, 1);
    EXPECT_NE(own.err.find("O arquivo de saída não pode ser o próprio arquivo de entrada"), std::string::npos);
}

// The inputs read from a list: one a line (empty lines name nothing) or NUL-separated, for
// names with newlines; the list's order is the batch's.
TEST(Batch, InputsFromAList)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "saida").c_str(), 0755), 0);
    // The newline would split this name in two in a list of lines, so it can be given only in the
    // NUL-separated one. The NDVI in it chooses the index rule.
    const std::string odd = "com espaço e\nquebra_NDVI.tif";
    for (const std::string& name : {std::string("b_QC.tif"), std::string("a.tif"), odd})
        ASSERT_TRUE(WriteTestTiff(folder / name, SmallImage()));
    ASSERT_TRUE(WriteFileBytes(folder / "lista.txt", folder / "b_QC.tif" + "\n\n" + folder / "a.tif" + "\n"));
    // Each NUL is a string of one character, as a literal "\0" would add nothing. The second name,
    // a.tif, has its output by the time this list is read.
    ASSERT_TRUE(WriteFileBytes(folder / "lista0",
                               folder / odd + std::string(1, '\0') + folder / "a.tif" + std::string(1, '\0')));

    RunResult lines = RunBatch(folder, {"-j1", "--files-from=" + folder / "lista.txt", "-o", folder / "saida"});
    EXPECT_EQ(lines.status, 0) << lines.err;
    // b comes before a, as in the list and not as in the alphabet. The empty line between them
    // adds no input and no failure.
    EXPECT_EQ(lines.out, folder / "b_QC.tif" + " -> " + folder / "saida/b_QC.tif" + "\n" + folder / "a.tif" + " -> " +
                             folder / "saida/a.tif" + "\n" +
                             "Convertidos: 2, pulados (a saída já existia): 0, com falha: 0\n");
    EXPECT_EQ(ReadTiff(folder / "saida/b_QC.tif").samples8, Mapped(MappingRule::Quality, SmallImage()));

    // a.tif was converted by the run before and is skipped through -n, so the file with the odd
    // name is the one that is new in the folder.
    RunResult nul = RunBatch(folder, {"-q", "-n", "-0", "--files-from", folder / "lista0", "-o", folder / "saida"});
    EXPECT_EQ(nul.status, 0) << nul.err;
    EXPECT_EQ(nul.out, "");
    EXPECT_EQ(ListFolder(folder / "saida"), (std::vector<std::string>{"a.tif", "b_QC.tif", odd}));
    EXPECT_EQ(ReadTiff(folder / ("saida/" + odd)).samples8, Mapped(MappingRule::Index, SmallImage()));

    // Written by another program as it is read: a pipe on the standard input, a process
    // substitution (/dev/fd/N) and a FIFO, whose writer waits for the reader to open it.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    // The script's parameters are the arguments after it: $0 the program, $1 the input, $2 the
    // output folder and $3 the FIFO. The quotes keep paths with spaces whole.
    const std::string convert = "\"$0\" -q -j1 --rule=quality -o \"$2\" --files-from=";
    // The process substitution needs bash and not a plain sh. In the last script the writer runs
    // in the background, since opening a FIFO to write waits for a reader and the program would
    // otherwise never be started; wait then collects the writer.
    for (const std::string& script : {"echo \"$1\" | " + convert + "-", convert + "<(echo \"$1\")",
                                      "echo \"$1\" > \"$3\" & " + convert + "\"$3\"; wait"}) {
        // Without this, a file left by the pass before would satisfy the check on a run that wrote
        // nothing. It must succeed, so it also shows that the output was there.
        ASSERT_EQ(unlink((folder / "saida/a.tif").c_str()), 0);
        RunResult piped = RunProgram(
            {"bash", "-c", script, PARDOVEX_BATCH, folder / "a.tif", folder / "saida", folder / "fifo"}, folder.Path());
        EXPECT_EQ(piped.status, 0) << script << "\n" << piped.err;
        // a.tif would get the default rule by its name. The quality rule shows that the file was
        // made by this run, with the options given beside the list.
        EXPECT_EQ(ReadTiff(folder / "saida/a.tif").samples8, Mapped(MappingRule::Quality, SmallImage())) << script;
    }
}

// A list that cannot be read, for whatever reason the system gives, ends the program before
// any conversion, with the reason in the user's language.
TEST(Batch, AnUnreadableListEndsTheProgramWithTwo)
{
    TempFolder folder;
    const std::vector<std::string> portuguese = PortugueseEnvironment(folder);
    if (portuguese.empty())
        GTEST_SKIP() << "no pt_BR locale source (package locales)";
    ASSERT_EQ(mkdir((folder / "pasta").c_str(), 0755), 0);
    // The folder holds a valid image, so a folder wrongly taken as a list of what is in it would
    // have had something to convert.
    ASSERT_TRUE(WriteTestTiff(folder / "pasta/a.tif", SmallImage()));
    // Three ways to fail: a path that is not there, a folder, and a file that opens but cannot be
    // read. In the last case the end must not be taken for an empty list.
    for (auto [list, reason] : {std::pair{folder / "nada.txt", "Arquivo ou diretório inexistente"},
                                std::pair{folder / "pasta", "É um diretório"},
                                // Opens, then fails its first read: nothing is mapped at address 0.
                                std::pair{std::string("/proc/self/mem"), "Erro de entrada/saída"}}) {
        RunResult run = RunBatch(folder, {"--files-from=" + list, "-o", folder / "saida"}, portuguese);
        EXPECT_EQ(run.status, 2) << list;
        // The line stands alone, without the pointer to --help that a usage error brings: the
        // options were right.
        EXPECT_EQ(run.err, "pardovex-batch: não foi possível ler a lista de entradas " + list + ": " + reason + "\n");
        EXPECT_EQ(run.out, "");
        // The output folder is not made beforehand, so its absence shows that nothing was started.
        EXPECT_FALSE(FileExists(folder / "saida")) << list;
    }
}

// The samples are halved and their sign turned, the first from -30000 to 15000. Two inputs with
// different bytes let the test below see one written over the other. The largest possible result,
// 16384, fits in int16_t.
TestImage OtherImage()
{
    TestImage image = SmallImage();
    for (std::int16_t& sample : image.samples)
        sample = static_cast<std::int16_t>(-sample / 2);
    return image;
}

// Links (and a hard link) in the output folder that make an output land on another
// output, on another input, or on the file's own input: refused before anything converts,
// one line naming the input, every input untouched.
TEST(Batch, OutputsAreComparedAsFilesNotAsNames)
{
    struct Case {
        const char* name;
        // Runs when d1, d2 and out exist and both inputs are written, because a hard link needs
        // its target to be there.
        std::function<void(const TempFolder&)> prepare; // makes out/ and its links
        std::vector<std::string> inputs;                // relative to the folder
        std::string refusedInput;                       // empty: its own input, the job's message
        // OUT stands for the output folder as named on the command line and DIR for the temporary
        // folder; both are put in when the case runs.
        std::string message;
        std::vector<std::string> outFolder; // what out/ holds afterwards
    };
    // The fatal assertion is allowed because the lambda returns nothing. It leaves the lambda and
    // not the test. A relative target is looked up from out/, where the link is, so ../d2/q.tif is
    // the input.
    const auto symbolicLink = [](const char* target, const std::string& at) {
        ASSERT_EQ(symlink(target, at.c_str()), 0) << at;
    };
    // The inputs d1/p.tif and d2/q.tif become out/p.tif and out/q.tif. When the two outputs are
    // one file, the later input is refused. When an output is another input, its own input is
    // refused whatever the order, as writing it would destroy the other. The file not refused
    // still converts, so out/ holds q.tif beside the link p.tif. The last case has one file under
    // two spellings.
    const std::vector<Case> cases = {
        {"a dangling link onto the other output",
         [&](const TempFolder& f) { symbolicLink("q.tif", f / "out/p.tif"); },
         {"d1/p.tif", "d2/q.tif"},
         "d2/q.tif",
         "a saída OUT/q.tif é a mesma de DIR/d1/p.tif",
         {"p.tif", "q.tif"}},
        {"a link onto an earlier output of the other input",
         [&](const TempFolder& f) {
             // Here the link's target exists already, while in the case before it does not: the
             // two outputs must be seen as one file both times.
             ASSERT_TRUE(WriteFileBytes(f / "out/q.tif", "anterior"));
             symbolicLink("q.tif", f / "out/p.tif");
         },
         {"d1/p.tif", "d2/q.tif"},
         "d2/q.tif",
         "a saída OUT/q.tif é a mesma de DIR/d1/p.tif",
         {"p.tif", "q.tif"}},
        {"a link onto another input",
         [&](const TempFolder& f) { symbolicLink("../d2/q.tif", f / "out/p.tif"); },
         {"d1/p.tif", "d2/q.tif"},
         "d1/p.tif",
         "a saída OUT/p.tif é o arquivo de entrada DIR/d2/q.tif",
         {"p.tif", "q.tif"}},
        {"the same, that input first",
         [&](const TempFolder& f) { symbolicLink("../d2/q.tif", f / "out/p.tif"); },
         {"d2/q.tif", "d1/p.tif"},
         "d1/p.tif",
         "a saída OUT/p.tif é o arquivo de entrada DIR/d2/q.tif",
         {"p.tif", "q.tif"}},
        {"a hard link to another input",
         [&](const TempFolder& f) { ASSERT_EQ(link((f / "d2/q.tif").c_str(), (f / "out/p.tif").c_str()), 0); },
         {"d1/p.tif", "d2/q.tif"},
         "d1/p.tif",
         "a saída OUT/p.tif é o arquivo de entrada DIR/d2/q.tif",
         {"p.tif", "q.tif"}},
        {"a link to the file's own input",
         [&](const TempFolder& f) { symbolicLink("../d1/p.tif", f / "out/p.tif"); },
         {"d1/p.tif", "d2/q.tif"},
         "d1/p.tif",
         "O arquivo de saída não pode ser o próprio arquivo de entrada",
         {"p.tif", "q.tif"}},
        {"one input named twice",
         [](const TempFolder&) {},
         {"d1/p.tif", "d1/../d1/p.tif"},
         "d1/../d1/p.tif",
         "a saída OUT/p.tif é a mesma de DIR/d1/p.tif",
         {"p.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const char* sub : {"d1", "d2", "out"})
            ASSERT_EQ(mkdir((folder / sub).c_str(), 0755), 0);
        ASSERT_TRUE(WriteTestTiff(folder / "d1/p.tif", SmallImage()));
        ASSERT_TRUE(WriteTestTiff(folder / "d2/q.tif", OtherImage()));
        // Kept from before the links are made and the program runs, to show afterwards that
        // neither input was written through a link.
        const std::string p = ReadFileBytes(folder / "d1/p.tif"), q = ReadFileBytes(folder / "d2/q.tif");
        c.prepare(folder);
        // The output folder is named through a link of its own, as a user's may be.
        ASSERT_EQ(symlink("out", (folder / "saida").c_str()), 0);
        // Two jobs, so the refusal cannot depend on one conversion having ended before the other
        // begins.
        std::vector<std::string> args = {"-q", "-j2", "-o", folder / "saida"};
        for (const std::string& input : c.inputs)
            args.push_back(folder / input);
        RunResult run = RunBatch(folder, args);

        // One replacement for each word is enough, since no message here has OUT or DIR twice. The
        // message about the file's own input has neither and stays as it is.
        std::string message = c.message;
        for (auto [from, to] :
             {std::pair{std::string("OUT"), folder / "saida"}, std::pair{std::string("DIR"), folder.Path()}})
            if (std::string::size_type at = message.find(from); at != std::string::npos)
                message.replace(at, from.size(), to);
        EXPECT_EQ(run.status, 1);
        // The whole of standard error is one line. It names the input as given on the command
        // line, d1/../d1/p.tif included.
        EXPECT_EQ(run.err, "pardovex-batch: " + folder / c.refusedInput + ": " + message + "\n");
        EXPECT_EQ(ListFolder(folder / "out"), c.outFolder);
        EXPECT_EQ(ReadFileBytes(folder / "d1/p.tif"), p);
        EXPECT_EQ(ReadFileBytes(folder / "d2/q.tif"), q);
    }
}

// A file name holding a newline, an escape sequence or bytes that are not UTF-8 reaches the
// terminal escaped, in the success line, the error line and the duplicate refusal alike.
TEST(Batch, FileNamesReachTheTerminalEscaped)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "out").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder / "d2").c_str(), 0755), 0);
    // The newline becomes \n and the other control bytes \x with two digits. 0xFF cannot occur in
    // UTF-8 and is shown as a byte. C2 9B is valid UTF-8 for the control character U+009B, so it
    // is shown as a code point.
    const std::string name = "a\nb\x1b[2J\x1b]0;x\a\xff\xc2\x9b.tif",
                      shown = "a\\nb\\x1B[2J\\x1B]0;x\\x07\\xFF\\u009B.tif";
    ASSERT_TRUE(WriteTestTiff(folder / name, SmallImage()));
    ASSERT_TRUE(WriteTestTiff(folder / ("d2/" + name), SmallImage()));
    ASSERT_TRUE(WriteFileBytes(folder / ("d2/x" + name), "não é TIFF"));

    // One input for each kind of line: the first converts, the second wants the same output and is
    // refused, and the third, with x before its name, is not a TIFF.
    RunResult run = RunBatch(
        folder, {"-j1", "-o", folder / "out", folder / name, folder / ("d2/" + name), folder / ("d2/x" + name)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, folder / shown + " -> " + folder / ("out/" + shown) + "\n" +
                           "Convertidos: 1, pulados (a saída já existia): 0, com falha: 2\n");
    // The library's own report on the broken file names it too, escaped.
    EXPECT_NE(run.err.find("pardovex-batch: " + folder / ("d2/" + shown) + ": a saída " + folder / ("out/" + shown) +
                           " é a mesma de " + folder / shown + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("pardovex-batch: " + folder / ("d2/x" + shown) + ": Erro no arquivo\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(folder / ("d2/x" + shown) + ": Not a TIFF"), std::string::npos) << run.err;
    // Three lines: the refusal, the failure and the library's report. A newline of a name let
    // through as it is would raise the count.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
    EXPECT_EQ(std::count_if(run.err.begin(), run.err.end(), [](char c) { return c != '\n' && std::iscntrl(c); }), 0);
    // Escaping is for display alone; the file on disk has the name's own bytes.
    EXPECT_EQ(ListFolder(folder / "out"), std::vector<std::string>{name});

    // A value quoted from the command line is escaped in the same way, before any file is looked
    // at.
    RunResult usage = RunBatch(folder, {"--rule=\x1b[2J", "a.tif", "b.tif"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("'\\x1B[2J'"), std::string::npos) << usage.err;
    EXPECT_EQ(usage.err.find('\x1b'), std::string::npos) << usage.err;
}

TEST(Batch, UsageErrorsExitWithTwoAndSayWhy)
{
    TempFolder folder;
    // Among these are no arguments, one name without an output, three names without -o, an -o
    // without its folder, -0 without a list, a list with an input besides, and -o with a folder
    // but no input.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{},
                                               {"so_um.tif"},
                                               {"a.tif", "b.tif", "c.tif"},
                                               {"--rule=ndvi", "a.tif", "b.tif"},
                                               {"-j", "0", "a.tif", "b.tif"},
                                               {"--inexistente", "a.tif", "b.tif"},
                                               {"-o"},
                                               {"-0", "a.tif", "b.tif"},
                                               {"--files-from=l.txt", "b.tif"},
                                               {"--files-from=l.txt", "-o", "d", "a.tif"},
                                               {"-o", folder.Path()}}) {
        RunResult run = RunBatch(folder, args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        // Only the program's prefix and the pointer to --help are looked for here, so the wording
        // of each reason may change without breaking this test.
        EXPECT_NE(run.err.find("pardovex-batch: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

TEST(Batch, HelpAndVersion)
{
    TempFolder folder;
    RunResult help = RunBatch(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    // Help asked for goes to standard output with status 0, unlike the pointer to it after a usage
    // error. rfind from position 0 tests for a prefix, so the text that follows is free.
    EXPECT_EQ(help.out.rfind("Uso: pardovex-batch", 0), 0u) << help.out;
    RunResult version = RunBatch(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The number is written out here and has to change along with the program's version; what
    // follows it on the line is not compared.
    EXPECT_EQ(version.out.rfind("pardovex-batch 1.0.0.1", 0), 0u) << version.out;
}

} // namespace
