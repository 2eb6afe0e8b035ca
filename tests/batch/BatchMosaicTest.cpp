// pardovex-batch --mosaic as a script runs it: tiles of neighbouring grid cells merged into
// one output, or a folder of several dates grouped into one mosaic a date.
#include "ModisTile.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "pardovex/MappingRule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using pardovex::MappingRule;
using pardovex::MapSample;

namespace {

// The sinusoidal grid's tiles, of kSide pixels a side here.
constexpr std::uint32_t kSide = 8;

// Tile hXXvYY of the grid, its samples told apart by seed and clear of the fill value.
TestImage Tile(int h, int v, int seed)
{
    ModisTile tile;
    // The tile fills its grid cell exactly: the corner is the cell's, and 8 pixels of an eighth of
    // a cell span it. Cells h12 and h13 of one row therefore meet with no gap, and the mosaic
    // width of 2 * kSide rests on that.
    tile.upperLeft = ModisCellCorner(h, v);
    tile.width = tile.height = kSide;
    tile.pixel = kModisCell / kSide;
    tile.citation = "Sinusoidal (MODIS)";
    tile.ellipsoidKey = false;
    // The values stay within -2000 and 9999. Seed 1 begins at 997 - 2000 = -1003 and ends, at i =
    // 63, at 9250 - 2000 = 7250; seed 4 passes 12000 and ends at 241 - 2000 = -1759. As 63 * 131 =
    // 8253 is below 12000, no value comes twice in a tile, so two swapped pixels are two different
    // samples.
    for (std::uint32_t i = 0; i < kSide * kSide; ++i)
        tile.samples.push_back(static_cast<std::int16_t>((seed * 997 + static_cast<int>(i) * 131) % 12000 - 2000));
    return ModisTileImage(tile);
}

// What the vegetation-index rule makes of two tiles side by side, the western one first.
std::vector<std::uint8_t> SideBySide(const TestImage& west, const TestImage& east)
{
    // The rows are interleaved, 8 pixels of the west and then 8 of the east, which gives an image
    // 16 wide and 8 high. The first pixel of the east tile's row 1 lands at 1 * 16 + 8 = 24. Both
    // tiles must be kSide square, since the index takes kSide as the row length.
    std::vector<std::uint8_t> mapped;
    for (std::uint32_t row = 0; row < kSide; ++row)
        for (const TestImage* tile : {&west, &east})
            for (std::uint32_t column = 0; column < kSide; ++column)
                mapped.push_back(MapSample(MappingRule::Index, tile->samples[row * kSide + column]));
    return mapped;
}

// The argument list is taken by value, so the program's path goes into a copy. The caller's list
// stays as it was, and a test can add an option at its front and run it again.
ProgramRun RunBatch(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), PARDOVEX_BATCH);
    return RunProgram(args, folder.Path());
}

// The date and the tile are the parts that vary; the rest is the same in every name made here.
// "NDVI" in the name is what leads the program to the index mapping that SideBySide expects.
std::string NdviName(const std::string& date, const std::string& tile)
{
    return "MOD13Q1." + date + "." + tile + ".061.2024033103402.250m 16 days NDVI.tif";
}

// Two dates of two neighbouring tiles, in a folder whose name has spaces and accents.
struct TwoDates {
    // Declared first because the two paths below are built from it, and members are initialised in
    // the order of their declaration.
    TempFolder folder;
    const std::string data = folder / "séries de março";
    const std::string out = folder / "saída";
    // The tests pick tiles by position: 0 and 1 are h12v10 and h13v10 of A2024001, 2 and 3 the
    // same two cells of A2024017. Their seeds are 1 to 4 in that order.
    std::vector<std::pair<std::string, TestImage>> tiles; // path, image
    TwoDates()
    {
        std::filesystem::create_directory(data);
        std::filesystem::create_directory(out);
        int seed = 1;
        for (const char* date : {"A2024001", "A2024017"})
            for (auto [tile, h] : {std::pair{"h12v10", 12}, std::pair{"h13v10", 13}})
                tiles.emplace_back(data + "/" + NdviName(date, tile), Tile(h, 10, seed++));
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which Google Test
        // does not allow in a constructor.
        for (const auto& [path, image] : tiles)
            EXPECT_TRUE(WriteTestTiff(path, image));
    }
    // The inputs in a mixed order: the eastern tile of the second date first.
    std::vector<std::string> Inputs() const { return {tiles[3].first, tiles[0].first, tiles[2].first, tiles[1].first}; }
};

// A group's file name is that of its inputs without the tile and without the long number after
// 061, the two parts in which tiles of one date may differ.
const std::string kFirst = "MOD13Q1.A2024001.061.250m 16 days NDVI.tif";
const std::string kSecond = "MOD13Q1.A2024017.061.250m 16 days NDVI.tif";

// Each group's output is the mosaic of its own inputs, as --mosaic INPUTS OUT makes it: the
// tiles placed by their georeferencing, whatever their order.
TEST(BatchMosaic, AFolderOfTwoDatesMakesOneMosaicADate)
{
    TwoDates dates;
    // With one job the groups are worked through one after the other, so the lines of standard
    // output have a fixed order and can be compared as a whole.
    std::vector<std::string> args = {"--mosaic", "-j1", "-o", dates.out};
    for (const std::string& input : dates.Inputs())
        args.push_back(input);
    ProgramRun run = RunBatch(dates.folder, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> inputs = dates.Inputs();
    // Groups come in the order of their first input, and inputs keep their order within the group.
    // Inputs() gives tiles 3, 0, 2, 1, so the second date is printed first, as tile 3 + tile 2,
    // and then the first date, as tile 0 + tile 1. The closing count is of groups: 2 for the four
    // files.
    EXPECT_EQ(run.out, inputs[0] + " + " + inputs[2] + " -> " + dates.out + "/" + kSecond + "\n" + inputs[1] + " + " +
                           inputs[3] + " -> " + dates.out + "/" + kFirst + "\n" +
                           "Convertidos: 2, pulados (a saída já existia): 0, com falha: 0\n");
    EXPECT_EQ(ListFolder(dates.out), (std::vector<std::string>{kFirst, kSecond}));

    const TiffContents first = ReadTiff(dates.out + "/" + kFirst);
    EXPECT_EQ(first.width, 2 * kSide);
    EXPECT_EQ(first.height, kSide);
    EXPECT_EQ(first.samples8, SideBySide(dates.tiles[0].second, dates.tiles[1].second));
    // Fatal, since the next line reads element 3. A GeoTIFF tiepoint is six numbers, a raster
    // position and then a model position, so element 3 is the easting of the mosaic's left edge:
    // 12 cells east of the grid's own edge, the western tile's corner.
    ASSERT_EQ(first.tiepoints.size(), 6u);
    EXPECT_DOUBLE_EQ(first.tiepoints[3], kModisGridWest + 12 * kModisCell);
    // The eastern tile of this date was named first, yet the western one is still expected on the
    // left.
    EXPECT_EQ(ReadTiff(dates.out + "/" + kSecond).samples8, SideBySide(dates.tiles[2].second, dates.tiles[3].second));

    // The same bytes as the one mosaic of each group's inputs, and from a NUL-separated list
    // on two jobs at once.
    const std::string reference = dates.folder / "um.tif";
    // The indices follow each group's input order in the run above, so the second pair is the
    // eastern tile and then the western one, whatever the variables are called. Both passes write
    // to the same reference file: without -n the second replaces the first, and the comparison
    // would fail if it did not.
    for (auto [west, east, output] : {std::tuple{0, 1, kFirst}, std::tuple{3, 2, kSecond}}) {
        ProgramRun one =
            RunBatch(dates.folder, {"--mosaic", "-q", dates.tiles[west].first, dates.tiles[east].first, reference});
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(ReadFileBytes(reference), ReadFileBytes(dates.out + "/" + output)) << output;
    }
    std::string list;
    // The NUL is built as a string of one character, because a literal "\0" would be taken as a C
    // string of length zero and add nothing. Each name ends with one, the last included.
    for (const std::string& input : dates.Inputs())
        list += input + std::string(1, '\0');
    ASSERT_TRUE(WriteFileBytes(dates.folder / "lista", list));
    const std::string again = dates.folder / "de novo";
    std::filesystem::create_directory(again);
    // The two jobs may finish in either order. With -q there is no output whose order could
    // matter, and the files are compared one by one below.
    ProgramRun listed =
        RunBatch(dates.folder, {"--mosaic", "-q", "-j2", "-0", "--files-from", dates.folder / "lista", "-o", again});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "");
    for (const std::string& output : {kFirst, kSecond})
        EXPECT_EQ(ReadFileBytes(again + "/" + output), ReadFileBytes(dates.out + "/" + output)) << output;

    // Run again with -n: every group's output is there, so nothing is made.
    ASSERT_TRUE(WriteFileBytes(dates.out + "/" + kFirst, "anterior"));
    // args still begins with --mosaic, as RunBatch put the program's path in its own copy. The
    // rest is the first run's command, so both groups find their output in place.
    args.insert(args.begin(), "-n");
    ProgramRun skipped = RunBatch(dates.folder, args);
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_NE(skipped.out.find(" -> " + dates.out + "/" + kFirst + " (já existia)\n"), std::string::npos)
        << skipped.out;
    EXPECT_NE(skipped.out.find("Convertidos: 0, pulados (a saída já existia): 2, com falha: 0\n"), std::string::npos)
        << skipped.out;
    // The text put there is no TIFF, which shows that the skip goes by the file being there and
    // not by what it holds; a mosaic made again would have replaced it.
    EXPECT_EQ(ReadFileBytes(dates.out + "/" + kFirst), "anterior");
}

// The single output from a list, and an output already there kept with -n.
TEST(BatchMosaic, OneMosaicFromAListAndNoClobber)
{
    TwoDates dates;
    ASSERT_TRUE(WriteFileBytes(dates.folder / "lista.txt", dates.tiles[1].first + "\n" + dates.tiles[0].first + "\n"));
    const std::string output = dates.folder / "mosaico";
    // The / binds tighter than the +, so the list's path is made first and then joined to the
    // option. Here the option and its value are one argument; the other tests also pass them as
    // two.
    ProgramRun run = RunBatch(dates.folder, {"--mosaic", "--files-from=" + dates.folder / "lista.txt", output});
    ASSERT_EQ(run.status, 0) << run.err;
    // The line keeps the list's order, eastern tile first, while the picture below has the western
    // one on the left. The output was named without an extension and gets .tif. A single output
    // made without -n prints no closing count.
    EXPECT_EQ(run.out, dates.tiles[1].first + " + " + dates.tiles[0].first + " -> " + output + ".tif\n");
    EXPECT_EQ(ReadTiff(output + ".tif").samples8, SideBySide(dates.tiles[0].second, dates.tiles[1].second));

    ASSERT_TRUE(WriteFileBytes(output + ".tif", "anterior"));
    ProgramRun kept = RunBatch(dates.folder, {"--mosaic", "-n", dates.tiles[0].first, dates.tiles[1].first, output});
    EXPECT_EQ(kept.status, 0) << kept.err;
    // With -n the closing count is printed even for a single mosaic. The skip looks at the
    // completed name, mosaico.tif, and not at the name as given.
    EXPECT_EQ(kept.out, dates.tiles[0].first + " + " + dates.tiles[1].first + " -> " + output + ".tif (já existia)\n" +
                            "Convertidos: 0, pulados (a saída já existia): 1, com falha: 0\n");
    EXPECT_EQ(ReadFileBytes(output + ".tif"), "anterior");
}

// A damaged input, or one that is not there, ends its own group with the job's message and
// leaves nothing for it; the other groups are made.
TEST(BatchMosaic, AMissingOrDamagedInputEndsItsGroupOnly)
{
    TwoDates dates;
    // Each failing group has one good tile and one bad. A2024033 fails at its first input, a file
    // that is text, and A2024049 at its second, a file that is never written.
    const std::string damaged = dates.data + "/" + NdviName("A2024033", "h12v10");
    const std::string missing = dates.data + "/" + NdviName("A2024049", "h13v10");
    ASSERT_TRUE(WriteFileBytes(damaged, "não é TIFF"));
    ASSERT_TRUE(WriteTestTiff(dates.data + "/" + NdviName("A2024033", "h13v10"), Tile(13, 10, 7)));
    ASSERT_TRUE(WriteTestTiff(dates.data + "/" + NdviName("A2024049", "h12v10"), Tile(12, 10, 8)));
    std::vector<std::string> args = {"--mosaic",
                                     "-q",
                                     "-j1",
                                     "-o",
                                     dates.out,
                                     damaged,
                                     dates.data + "/" + NdviName("A2024033", "h13v10"),
                                     dates.data + "/" + NdviName("A2024049", "h12v10"),
                                     missing};
    // The good groups come after the failing ones, so their mosaics show that the batch went on
    // past both failures.
    for (const auto& [path, image] : dates.tiles)
        args.push_back(path);
    ProgramRun run = RunBatch(dates.folder, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // One line for each failing group, under the name of the input at fault and not of the output.
    // The status is 1 although two mosaics were made.
    EXPECT_EQ(BatchErrors(run.err), (std::vector<std::pair<std::string, std::string>>{{damaged, "Erro no arquivo"},
                                                                                      {missing, "Erro no arquivo"}}))
        << run.err;
    // Neither A2024033 nor A2024049 has left a file, not even for the half that could be read.
    EXPECT_EQ(ListFolder(dates.out), (std::vector<std::string>{kFirst, kSecond}));
}

// Unlike NdviName, this name says nothing of a field: a granule holds several, so the field has to
// come from --field or from the file itself.
std::string GranuleName(const std::string& date, const std::string& tile)
{
    return "MOD13A2." + date + "." + tile + ".061.2024017103402.hdf";
}

// One field of several granules, chosen with --field, makes one mosaic a date; without
// --field, one a convertible field. A damaged granule ends the groups of its date, even those
// of fields it cannot tell; a missing one, the group of the field asked for.
TEST(BatchMosaic, GranulesMakeOneMosaicAField)
{
    TempFolder folder;
    // Writes the granule and returns its path. The number h must agree with the tile in the name,
    // since the name sets the group and the corners set the place in the mosaic. The check is an
    // EXPECT because a function that returns a value cannot hold a fatal assertion.
    auto write = [&](const std::string& date, const std::string& tile, int h) {
        TestGranule granule = VegetationGranule(kSide, kSide);
        TestGrid& grid = granule.grids[0];
        grid.upperLeft = ModisCellCorner(h, 10);
        // Northings decrease downwards, so the lower right corner is one cell more in x and one
        // cell less in y.
        grid.lowerRight = {grid.upperLeft[0] + kModisCell, grid.upperLeft[1] - kModisCell};
        EXPECT_TRUE(WriteTestGranule(folder / GranuleName(date, tile), granule));
        return folder / GranuleName(date, tile);
    };
    const std::vector<std::string> first = {write("A2024001", "h12v10", 12), write("A2024001", "h13v10", 13)};
    const std::string damaged = folder / GranuleName("A2024017", "h12v10");
    ASSERT_TRUE(WriteFileBytes(damaged, "não é HDF"));
    // The second date has a good h13v10 beside the damaged h12v10, so a mosaic of that date could
    // only be half a one; the third date has nothing but the missing file.
    const std::string second = write("A2024017", "h13v10", 13);
    const std::string missing = folder / GranuleName("A2024033", "h12v10");

    const std::string out = folder / "out";
    std::filesystem::create_directory(out);
    const std::string ndviField = "250m 16 days NDVI";
    ProgramRun run = RunBatch(folder, {"--mosaic", "-q", "-j1", "--field=" + ndviField, "-o", out, first[0], first[1],
                                       damaged, second, missing});
    EXPECT_EQ(run.status, 1);
    // The output takes the field's name with its spaces turned into underscores, after the parts
    // that the granules of one date share.
    const std::string ndvi = "MOD13A2.A2024001.061.250m_16_days_NDVI.tif";
    EXPECT_EQ(ListFolder(out), std::vector<std::string>{ndvi});
    // An input that is a field of a granule is reported as file:field. The good granule of
    // A2024017 has no line of its own; its group ended with the damaged one.
    EXPECT_EQ(BatchErrors(run.err),
              (std::vector<std::pair<std::string, std::string>>{{damaged + ":" + ndviField, "Erro no arquivo"},
                                                                {missing + ":" + ndviField, "Erro no arquivo"}}))
        << run.err;
    EXPECT_EQ(ReadTiff(out + "/" + ndvi).width, 2 * kSide);
    ProgramRun one =
        RunBatch(folder, {"--mosaic", "-q", "--field=" + ndviField, first[0], first[1], folder / "um.tif"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(ReadFileBytes(folder / "um.tif"), ReadFileBytes(out + "/" + ndvi));

    const std::string all = folder / "todos";
    std::filesystem::create_directory(all);
    // The first date's granules are the first and the last input, with the other date between
    // them, so a group is gathered from the whole list and not from neighbours in it.
    ProgramRun fields = RunBatch(folder, {"--mosaic", "-q", "-j1", "-o", all, first[0], damaged, second, first[1]});
    EXPECT_EQ(fields.status, 1);
    EXPECT_EQ(ListFolder(all), (std::vector<std::string>{ndvi, "MOD13A2.A2024001.061.250m_16_days_VI_Quality.tif"}));
    // The damaged file cannot say which fields it holds, yet it is reported once for each of the
    // two fields that the good granules have, since it ends both groups of its date.
    EXPECT_EQ(BatchErrors(fields.err), (std::vector<std::pair<std::string, std::string>>{
                                           {damaged + ":" + ndviField, "Erro no arquivo"},
                                           {damaged + ":250m 16 days VI Quality", "Erro no arquivo"}}))
        << fields.err;
    EXPECT_EQ(ReadFileBytes(all + "/" + ndvi), ReadFileBytes(out + "/" + ndvi));
}

// Refusals decided before anything is made: each names the output concerned and why, and
// the other groups go on.
TEST(BatchMosaic, OutputsTwoGroupsWouldShareAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::string> inputs; // in in/ (d1/, d2/ below it)
        // File and message of each refusal, with OUT and IN in place of the folders, whose paths
        // are known once the case has its temporary folder.
        std::vector<std::pair<std::string, std::string>> errors;
        std::vector<std::string> written; // in out/
    };
    const std::string tile = "MOD13Q1.A2024001.h12v10.061.2024017103402.NDVI.tif";
    const std::string group = "MOD13Q1.A2024001.061.NDVI.tif";
    // In the first two cases the groups want the same output and it is still written once. In the
    // third the clash is inside one group: both names are tile h12v10 of one date and differ in
    // the long number alone. That group writes nothing, and banda.tif, a group of its own, is
    // made.
    const std::vector<Case> cases = {
        {"two files of one name that are no MODIS names",
         {"d1/banda.tif", "d2/banda.tif"},
         {{"OUT/banda.tif", "dois grupos gravariam esta saída, o de IN/d1/banda.tif e o de IN/d2/banda.tif"}},
         {"banda.tif"}},
        {"a group's name, and a file that has it already",
         {"d1/" + tile, "d2/" + group},
         {{"OUT/" + group, "dois grupos gravariam esta saída, o de IN/d1/" + tile + " e o de IN/d2/" + group}},
         {group}},
        {"one tile twice",
         {"d1/" + tile, "d2/MOD13Q1.A2024001.h12v10.061.2024999999999.NDVI.tif", "d1/banda.tif"},
         {{"OUT/" + group, "o tile h12v10 vem de dois arquivos do grupo, IN/d1/" + tile +
                               " e IN/d2/MOD13Q1.A2024001.h12v10.061.2024999999999.NDVI.tif"}},
         {"banda.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // mkdir makes one level at a time, so in/ has to come before the folders below it.
        for (const char* sub : {"in", "in/d1", "in/d2", "out"})
            ASSERT_EQ(mkdir((folder / sub).c_str(), 0755), 0);
        std::vector<std::string> args = {"--mosaic", "-q", "-j1", "-o", folder / "out"};
        for (const std::string& input : c.inputs) {
            ASSERT_TRUE(WriteTestTiff(folder / ("in/" + input), Tile(12, 10, 1)));
            args.push_back(folder / ("in/" + input));
        }
        ProgramRun run = RunBatch(folder, args);
        EXPECT_EQ(run.status, 1);
        std::vector<std::pair<std::string, std::string>> errors;
        for (auto [file, message] : c.errors) {
            // The search is for the word with its slash, but only the word is replaced, so
            // IN/d1/banda.tif becomes the path of in/ followed by /d1/banda.tif. It goes on after
            // the text just put in and finds each occurrence, as a message may name two inputs.
            for (std::string* text : {&file, &message})
                for (auto [from, to] :
                     {std::pair{std::string("OUT"), folder / "out"}, std::pair{std::string("IN"), folder / "in"}})
                    for (std::string::size_type at = 0; (at = text->find(from + "/", at)) != std::string::npos;
                         at += to.size())
                        text->replace(at, from.size(), to);
            errors.emplace_back(file, message);
        }
        EXPECT_EQ(BatchErrors(run.err), errors) << run.err;
        EXPECT_EQ(ListFolder(folder / "out"), c.written);
    }
}

TEST(BatchMosaic, OptionErrorsExitWithTwoAndSayWhy)
{
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // None of the files named here is created. These refusals come from the command line alone,
    // before an input or a list is opened.
    for (const Case& c : std::vector<Case>{
             {{"--mosaic"}, "falta a SAÍDA do mosaico (ou -o PASTA, para um mosaico por grupo)"},
             {{"--mosaic", "saida.tif"}, "faltam argumentos: informe as ENTRADAs e a SAÍDA do mosaico"},
             {{"--mosaic", "-o", "saida"}, "nenhum arquivo de entrada"},
             {{"--mosaic", "--list", "a.hdf"}, "--mosaic e --list não se combinam"},
             {{"--mosaic", "--field=NDVI", "--field=EVI", "a.hdf", "b.hdf", "saida.tif"},
              "com SAÍDA, só um --field: para um mosaico por campo, use -o PASTA"},
             {{"--mosaic", "--files-from=l.txt", "a.tif", "saida.tif"},
              "com --files-from, as entradas vêm só da lista: argumento a mais 'a.tif'"},
             {{"--mosaic", "--files-from=l.txt", "-o", "saida", "a.tif"},
              "com --files-from, as entradas vêm só da lista: argumento a mais 'a.tif'"},
             {{"--mosaic", "-0", "a.tif", "saida.tif"}, "-0 vale só para a lista de --files-from"},
             {{"--mosaic=sim", "a.tif", "saida.tif"}, "opção inválida: '--mosaic=sim'"},
         }) {
        ProgramRun run = RunBatch(folder, c.args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
        // The whole of standard error is compared, so one reason is given and no other line comes
        // with it.
        EXPECT_EQ(run.err, "pardovex-batch: " + c.error + "\nUse 'pardovex-batch --help' para ver as opções.\n");
        EXPECT_EQ(run.out, "");
    }
    // An existing folder is no mosaic's output, nor a tile that is there (the last of a glob of
    // tiles, the output forgotten); a list that cannot be read ends the program.
    ASSERT_TRUE(WriteTestTiff(folder / "a.tif", Tile(12, 10, 1)));
    ProgramRun intoFolder = RunBatch(folder, {"--mosaic", folder / "a.tif", folder.Path()});
    // Status 1 and not 2: the command line is well formed, and it is the output that is refused.
    EXPECT_EQ(intoFolder.status, 1);
    EXPECT_EQ(
        BatchErrors(intoFolder.err),
        (std::vector<std::pair<std::string, std::string>>{
            {folder.Path(), "é uma pasta, e um mosaico vai para um arquivo (para um mosaico por grupo de entradas, "
                            "use -o PASTA)"}}));
    const std::string tile = folder / "MOD13Q1.A2024001.h13v10.061.2024017103402.NDVI.tif";
    ASSERT_TRUE(WriteTestTiff(tile, Tile(13, 10, 2)));
    const std::string before = ReadFileBytes(tile);
    // As with a glob whose last match is taken for the output. The file is refused because its
    // name is a tile's; an existing output with a plain name, such as um.tif in the first test, is
    // replaced.
    ProgramRun forgotten = RunBatch(folder, {"--mosaic", folder / "a.tif", tile});
    EXPECT_EQ(forgotten.status, 1);
    EXPECT_EQ(BatchErrors(forgotten.err),
              (std::vector<std::pair<std::string, std::string>>{
                  {tile, "já existe e tem o nome de um tile (h13v10), que o mosaico apagaria; a SAÍDA do mosaico vem "
                         "depois das entradas"}}));
    EXPECT_EQ(ReadFileBytes(tile), before);
    ProgramRun unreadable = RunBatch(folder, {"--mosaic", "--files-from", folder / "nada.txt", folder / "m.tif"});
    EXPECT_EQ(unreadable.status, 2);
    // rfind from position 0 tests for a prefix. What follows is the list's path and the system's
    // reason, whose words depend on the locale.
    EXPECT_EQ(unreadable.err.rfind("pardovex-batch: não foi possível ler a lista de entradas ", 0), 0u)
        << unreadable.err;
}

} // namespace
