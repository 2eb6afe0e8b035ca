// Damaged strips and tiles through the worker threads' pipeline, taken here even for small
// images, against the plain row loop: both must end the same way, tell the progress the same
// steps and, when they succeed, write the same bytes; when they fail, nothing is left.
#include "BothEngines.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

using namespace pardovex;

namespace {

// Converts input both ways, in a folder of its own, and checks that they agree.
ConvertStatus ExpectBothPathsAgree(const std::string& bytes, const std::string& name)
{
    // Input and output share this folder; the listing in each run leaves the input out, so
    // anything else found there came from the conversions.
    TempFolder folder;
    const std::string input = folder / "entrada.tif";
    EXPECT_TRUE(WriteFileBytes(input, bytes));
    BothEnginesOptions options;
    options.conversion.rule = MappingRule::Default;
    BothEngineRuns runs = ConvertWithBothEngines(input, folder / "saida.tif", options);
    const EngineRun &pipeline = runs.pipeline, &plain = runs.rowLoop;
    EXPECT_EQ(pipeline.status, plain.status) << name;
    EXPECT_EQ(pipeline.steps, plain.steps) << name;
    if (plain.status == ConvertStatus::Ok) {
        EXPECT_FALSE(plain.bytes.empty()) << name;
        // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not the contents
        // of both files.
        EXPECT_TRUE(pipeline.bytes == plain.bytes)
            << name << ": the files differ (" << pipeline.bytes.size() << " and " << plain.bytes.size() << " bytes)";
        // The folder is listed before the output is removed, so a run that succeeded shows exactly
        // the output, with no temporary file beside it.
        EXPECT_EQ(pipeline.leftInFolder, std::vector<std::string>{"saida.tif"}) << name;
    } else {
        // The message after << is evaluated only when the check fails, that is when the list has
        // an entry, so front() is not reached on an empty list.
        EXPECT_TRUE(pipeline.leftInFolder.empty()) << name << ": left " << pipeline.leftInFolder.front();
        EXPECT_TRUE(plain.leftInFolder.empty()) << name << ": left " << plain.leftInFolder.front();
    }
    return plain.status;
}

TEST(FuzzFindings, ThePipelineEndsAsThePlainRowLoop)
{
    std::vector<std::string> names = ListFolder(PARDOVEX_REGRESSIONS_DIR);
    // An empty folder would otherwise let the loop below run zero times and the test pass without
    // converting anything.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        ExpectBothPathsAgree(ReadFileBytes(std::string(PARDOVEX_REGRESSIONS_DIR) + "/" + name), name);
}

// ---------------------------------------------------------------------------------------
// The strip or tile tables of a little-endian classic TIFF, to damage them in place.

std::uint32_t Get(const std::string& bytes, std::size_t at, int size)
{
    // Goes from the highest byte down, as the file is little-endian: the bytes 2C 01 with size 2
    // give 0x01, then 0x012C, which is 300.
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void Put(std::string& bytes, std::size_t at, std::uint32_t value, int size)
{
    // The inverse of Get, lowest byte first; bits of value above size bytes are dropped.
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Holds where the values lie, not the values, so a table found in one string also serves for
// copies of it, as long as the directory and its tables stay at the same positions.
struct Table {
    std::size_t at = 0; // of the first value
    int valueSize = 4;  // SHORT or LONG
    std::size_t count = 0;
    std::uint32_t Value(const std::string& bytes, std::size_t i) const
    {
        return Get(bytes, at + i * valueSize, valueSize);
    }
    void Set(std::string& bytes, std::size_t i, std::uint32_t value) const
    {
        Put(bytes, at + i * valueSize, value, valueSize);
    }
};

// The table of tag (offsets or byte counts of strips or tiles); count 0 when it is absent.
Table FindTable(const std::string& bytes, std::uint16_t tag)
{
    Table table;
    // Bytes 4 to 7 of the header hold the directory's offset. The directory starts with a 2-byte
    // entry count, then come entries of 12 bytes: tag (2), type (2), count (4) and value or offset
    // (4).
    std::size_t directory = Get(bytes, 4, 4);
    std::size_t entries = Get(bytes, directory, 2);
    for (std::size_t e = 0; e < entries; ++e) {
        std::size_t entry = directory + 2 + 12 * e;
        if (Get(bytes, entry, 2) != tag)
            continue;
        table.valueSize = Get(bytes, entry + 2, 2) == 3 ? 2 : 4;
        table.count = Get(bytes, entry + 4, 4);
        // Values that fit in four bytes sit in the entry itself, otherwise the entry holds their
        // offset: two SHORTs are inline, three SHORTs or two LONGs are elsewhere.
        table.at = table.count * table.valueSize <= 4 ? entry + 8 : Get(bytes, entry + 8, 4);
    }
    return table;
}

// ---------------------------------------------------------------------------------------

struct Layout {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t compression;
    std::uint32_t rowsPerStrip = 0; // 0: tiles
    std::uint16_t predictor = 1;
    std::uint32_t tileWidth = 0, tileLength = 0;
};

enum class Harm { None, TruncateInside, TruncateAtStart, FlipBytes, OffsetPastEnd, ZeroByteCount };
enum class Which { First, Middle, Last };

struct Damage {
    const char* name;
    Harm harm;
    Which piece;
    double where = 0.5; // within the piece, as a share of its bytes
};

struct Case {
    Layout layout;
    Damage damage;
};

// GoogleTest finds this by its name and uses it to print the parameter of a failed case, instead
// of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.layout.name << "/" << c.damage.name;
}

// Samples with runs and repeats, so that the codecs have something to compress.
TestImage ImageOf(const Layout& layout)
{
    std::vector<std::int16_t> samples;
    // Wherever (x / 3 + y * 7) % 5 is 0 the sample is -3000, in runs of up to three; the others
    // range from -2000 to 9999. At y = 0, x = 0 to 2 give -3000 and x = 3 gives 123 - 2000 =
    // -1877. The arithmetic is unsigned, and the cast to 16 bits brings the negative values back.
    for (std::uint32_t y = 0; y < layout.height; ++y)
        for (std::uint32_t x = 0; x < layout.width; ++x)
            samples.push_back(
                static_cast<std::int16_t>((x / 3 + y * 7) % 5 == 0 ? -3000 : (x * 41 + y * 13) % 12000 - 2000));
    PieceLayout pieces;
    pieces.compression = layout.compression;
    pieces.predictor = layout.predictor;
    if (layout.rowsPerStrip) {
        pieces.rowsPerStrip = layout.rowsPerStrip;
    } else {
        pieces.tileWidth = layout.tileWidth;
        pieces.tileLength = layout.tileLength;
    }
    return LaidOutImage(layout.width, layout.height, std::move(samples), pieces);
}

// The file with every strip or tile copied, in order, past the directory at its end, and the
// tables pointing at the copies: cutting the file then cuts image data, not the directory.
std::string PiecesAtTheEnd(std::string bytes, const Table& offsets, const Table& counts)
{
    // Offsets and counts are read from this untouched copy while the tables in bytes are
    // rewritten. With a file of 1000 bytes and pieces of 200 and 150, the copies start at 1000 and
    // 1200. Appending moves nothing, so both tables keep their positions.
    const std::string original = bytes;
    for (std::size_t i = 0; i < offsets.count; ++i) {
        std::size_t start = bytes.size();
        bytes += original.substr(offsets.Value(original, i), counts.Value(original, i));
        offsets.Set(bytes, i, static_cast<std::uint32_t>(start));
    }
    return bytes;
}

std::string Damaged(const std::string& bytes, const Table& offsets, const Table& counts, const Damage& damage)
{
    // With 16 pieces these are 0, 8 and 15.
    std::size_t piece = damage.piece == Which::First    ? 0
                        : damage.piece == Which::Middle ? offsets.count / 2
                                                        : offsets.count - 1;
    std::size_t offset = offsets.Value(bytes, piece);
    std::size_t size = counts.Value(bytes, piece);
    // Held to the last byte, so that a share of 1.0 still falls within the piece: for 100 bytes,
    // 0.3 gives 30 and 1.0 gives 99. The piece must not be empty, or size - 1 would wrap around.
    std::size_t inside = std::min(size - 1, static_cast<std::size_t>(static_cast<double>(size) * damage.where));
    std::string damaged = bytes;
    switch (damage.harm) {
    case Harm::None:
        break;
    case Harm::TruncateInside:
        // Keeps at least one byte of the piece. Since the pieces lie in order at the end of the
        // file, those after it are lost whole; a share of 1.0 on the last piece takes one byte off
        // the file.
        damaged.resize(offset + std::max<std::size_t>(1, inside));
        break;
    case Harm::TruncateAtStart:
        damaged.resize(offset);
        break;
    case Harm::FlipBytes:
        // Up to six bytes, with a mask that changes with the position; a share of 1.0 leaves just
        // the piece's last byte to change.
        for (std::size_t k = inside; k < std::min(size, inside + 6); ++k)
            damaged[offset + k] = static_cast<char>(damaged[offset + k] ^ (0x5A + k));
        break;
    case Harm::OffsetPastEnd:
        offsets.Set(damaged, piece, static_cast<std::uint32_t>(bytes.size() + 1000));
        break;
    case Harm::ZeroByteCount:
        // The data stays in the file, only its recorded length is gone.
        counts.Set(damaged, piece, 0);
        break;
    }
    return damaged;
}

class DamagedPieces : public testing::TestWithParam<Case> {};

TEST_P(DamagedPieces, EndAsInThePlainRowLoop)
{
    const Layout& layout = GetParam().layout;
    TempFolder folder;
    const std::string path = folder / "valido.tif";
    ASSERT_TRUE(WriteTestTiff(path, ImageOf(layout)));
    const std::string valid = ReadFileBytes(path);
    const bool tiled = layout.rowsPerStrip == 0;
    Table offsets = FindTable(valid, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS);
    Table counts = FindTable(valid, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS);
    // From three pieces on, the first, middle and last are different ones: 0, 1 and 2 for a count
    // of 3.
    ASSERT_GT(offsets.count, 2u) << "the layout has too few pieces to damage one in the middle";
    ASSERT_EQ(counts.count, offsets.count);

    // The tables were found in valid but hold for moved and for its damaged copy too, as nothing
    // before the appended pieces changes place.
    const std::string moved = PiecesAtTheEnd(valid, offsets, counts);
    ConvertStatus status =
        ExpectBothPathsAgree(Damaged(moved, offsets, counts, GetParam().damage), GetParam().damage.name);
    if (GetParam().damage.harm == Harm::None)
        EXPECT_EQ(status, ConvertStatus::Ok);
    else // the damage is met in the row loop, not before
        EXPECT_TRUE(status == ConvertStatus::Ok || status == ConvertStatus::ReadFailed) << static_cast<int>(status);
}

constexpr std::uint16_t kNone = COMPRESSION_NONE, kLzw = COMPRESSION_LZW, kDeflate = COMPRESSION_ADOBE_DEFLATE;

// These give 16, 13 and 14 strips, then 48, 5 and 32 tiles, enough for the test's minimum of three
// pieces. In the second, 61 rows in strips of 5 leave one row for the last strip; a new layout
// must also pass that minimum.
const Layout kLayouts[] = {
    {"lzw_predictor_strips", 300, 64, kLzw, 4, 2},
    {"deflate_strips_last_of_one_row", 257, 61, kDeflate, 5},
    {"none_strips", 200, 40, kNone, 3},
    {"lzw_tiles", 512, 40, kLzw, 0, 1, 32, 16},
    {"deflate_tiles_predictor", 300, 20, kDeflate, 0, 2, 64, 32},
    {"none_tiles", 256, 64, kNone, 0, 1, 16, 32},
};

const Damage kDamages[] = {
    {"undamaged", Harm::None, Which::First},
    {"cut_inside_the_first_piece", Harm::TruncateInside, Which::First},
    {"cut_inside_a_middle_piece", Harm::TruncateInside, Which::Middle, 0.3},
    {"cut_one_byte_short", Harm::TruncateInside, Which::Last, 1.0},
    {"cut_before_the_last_piece", Harm::TruncateAtStart, Which::Last},
    {"bytes_flipped_in_a_middle_piece", Harm::FlipBytes, Which::Middle},
    {"bytes_flipped_at_the_start", Harm::FlipBytes, Which::First, 0.0},
    {"last_bytes_flipped", Harm::FlipBytes, Which::Last, 1.0},
    {"offset_past_the_end", Harm::OffsetPastEnd, Which::Middle},
    {"byte_count_zero", Harm::ZeroByteCount, Which::Middle},
    {"last_byte_count_zero", Harm::ZeroByteCount, Which::Last},
};

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    // Every layout meets every damage: 6 by 11, or 66 cases.
    for (const Layout& layout : kLayouts)
        for (const Damage& damage : kDamages)
            cases.push_back({layout, damage});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndDamages, DamagedPieces, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs the names to be unique, so the parts are joined with an
                             // underscore, not the slash of PrintTo, and new layouts and damages
                             // must keep to those characters.
                             return std::string(info.param.layout.name) + "_" + info.param.damage.name;
                         });

} // namespace
