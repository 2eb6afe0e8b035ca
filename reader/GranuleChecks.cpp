/*
 * Two independent checks, one on the file's bytes and one on its metadata text, each refusing at
 * the first thing out of order. The first follows the chain of descriptor blocks from the start of
 * the file and holds every element's place and size against the file's length. The second reads
 * the text line by line, keeping a stack of the groups and objects still open. A grid's fields and
 * dimensions gather in one pending grid, which is handed over when its group closes.
 */
#include "GranuleChecks.h"
#include "DataElementKind.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr std::uint16_t kNullTag = 1;
constexpr std::uint16_t kVersionTag = 30;
constexpr std::uint32_t kVersionRecordBytes = 92; // HDF4's LIBVSTR_LEN and the version numbers
// Counted over all blocks together, which bounds the work a file can ask for: 1,048,576
// descriptors of 12 bytes each.
constexpr std::uint64_t kMostDescriptors = 1 << 20;
constexpr std::uint32_t kNoPlace = 0xffffffff;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// All or nothing: a short read is a failure. Callers first hold the offset against the file's
// size, which came from ftell, so the cast to long loses nothing.
bool ReadAt(std::FILE* file, std::uint64_t offset, unsigned char* bytes, std::size_t count)
{
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

// At most 4 bytes, or the first ones are shifted out. The bytes 01 02 give 258.
std::uint32_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

struct Line {
    std::size_t depth = 0;
    // Views into the metadata text, valid only as long as it is.
    std::string_view name, value;
};

// "\t\tNAME=VALUE", or the closing "END".
bool SplitLine(std::string_view text, Line& line)
{
    // The depth is the number of leading tabs; a line of nothing but tabs is refused.
    line.depth = text.find_first_not_of('\t');
    if (line.depth == std::string_view::npos)
        return false;
    text.remove_prefix(line.depth);
    std::size_t equals = text.find('=');
    line.name = text.substr(0, equals);
    line.value = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    if (line.name.empty())
        return false;
    for (char c : line.name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    // Control characters are refused, so a line ending in a carriage return fails here. Bytes from
    // 0x80 up pass.
    for (char c : line.value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return equals != std::string_view::npos || line.name == "END";
}

// What one open group or object holds so far.
struct Open {
    bool object = false;
    std::string name;
    std::set<std::string> entries; // names of its values and of the groups closed inside it
    // Filled only for the groups and objects whose values are looked up later; entries records the
    // names at every depth.
    std::vector<std::pair<std::string_view, std::string_view>> values;
};

// An absent value and one stated as empty both come back empty; where the difference matters, Has
// is asked first.
std::string_view ValueOf(const Open& open, std::string_view name)
{
    for (const auto& [entry, value] : open.values)
        if (entry == name)
            return value;
    return {};
}

std::string Unquoted(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// ("YDim","XDim")
std::vector<std::string> DimensionList(std::string_view value)
{
    std::vector<std::string> names;
    if (value.size() < 2 || value.front() != '(' || value.back() != ')')
        return names;
    // With the brackets gone, the rest is cut at each comma: the example gives YDim, then XDim. A
    // value without brackets gives an empty list, not a refusal.
    value = value.substr(1, value.size() - 2);
    while (!value.empty()) {
        std::size_t comma = value.find(',');
        names.push_back(Unquoted(value.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return names;
}

bool Quoted(std::string_view value)
{
    return value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
           value.substr(1, value.size() - 2).find('"') == std::string_view::npos;
}

// Entries hold values and closed groups alike, so one list of names can ask for both.
bool Has(const Open& open, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!open.entries.count(name))
            return false;
    return true;
}

} // namespace

bool HasSoundDescriptors(const char* path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    long end = std::ftell(file.get());
    // The first block starts at byte 4 and its header takes 6, so nothing shorter can hold one.
    if (end < 10)
        return false;
    const std::uint64_t size = static_cast<std::uint64_t>(end);
    std::uint64_t block = 4, descriptors = 0;
    while (block != 0) {
        unsigned char header[6];
        if (block + 6 > size || !ReadAt(file.get(), block, header, sizeof header))
            return false;
        const std::uint32_t count = BigEndian(header, 2), next = BigEndian(header + 2, 4);
        descriptors += count;
        // Tested before the table is allocated, so a stated count cannot ask for more memory than
        // the file has bytes. A block at 4 with 16 descriptors needs 4 + 6 + 192 = 202 bytes.
        if (descriptors > kMostDescriptors || block + 6 + 12ull * count > size)
            return false;
        std::vector<unsigned char> table(12ull * count);
        if (count && !ReadAt(file.get(), block + 6, table.data(), table.size()))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const unsigned char* descriptor = &table[12ull * i];
            const std::uint32_t tag = BigEndian(descriptor, 2);
            const std::uint64_t offset = BigEndian(descriptor + 4, 4), length = BigEndian(descriptor + 8, 4);
            // Elements made but never written have neither place nor size.
            if (tag == kNullTag || (offset == kNoPlace && length == kNoPlace) || length == 0)
                continue;
            // Both are 32-bit values held in 64 bits, so the sum cannot wrap around and pass as
            // small.
            if (offset + length > size || (tag == kVersionTag && length > kVersionRecordBytes))
                return false;
            unsigned char code[2];
            // A special element's data begins with a two-byte code for its kind, so one shorter
            // than that is refused before the code is read.
            if (IsSpecialTag(static_cast<std::uint16_t>(tag)) &&
                (length < sizeof code || !ReadAt(file.get(), offset, code, sizeof code) ||
                 !IsReadableSpecialElement(static_cast<std::uint16_t>(tag),
                                           static_cast<std::uint16_t>(BigEndian(code, 2)))))
                return false;
        }
        // The library appends blocks: each one after the last, so that no chain loops.
        if (next != 0 && next <= block)
            return false;
        block = next;
    }
    return true;
}

bool HasSoundStructure(std::string_view metadata, std::vector<StructureGrid>& structure)
{
    // On a refusal structure keeps the grids finished so far, so it is to be used only when the
    // result is true.
    structure.clear();
    StructureGrid grid;             // the one whose group is open
    const char* gridText = nullptr; // where its GridName line starts
    std::vector<Open> stack;
    bool ended = false, gridStructure = false;
    while (!metadata.empty()) {
        std::size_t newline = metadata.find('\n');
        std::string_view text = metadata.substr(0, newline);
        metadata.remove_prefix(newline == std::string_view::npos ? metadata.size() : newline + 1);
        if (text.empty())
            continue;
        Line line;
        // Blank lines may follow END, but no other text.
        if (ended || !SplitLine(text, line))
            return false;
        if (line.name == "END") {
            if (line.depth != 0 || !stack.empty())
                return false;
            ended = true;
            continue;
        }
        const bool opens = line.name == "GROUP" || line.name == "OBJECT";
        const bool closes = line.name == "END_GROUP" || line.name == "END_OBJECT";
        // A closing line is indented like the line that opened it, which is still on the stack: a
        // group opened at depth 0 closes with 0 + 1 == 1. Past this test a closing line has an
        // open group to close.
        if (closes ? line.depth + 1 != stack.size() : line.depth != stack.size())
            return false;
        if (opens) {
            if (line.value.empty())
                return false;
            stack.push_back({line.name == "OBJECT", std::string(line.value), {}, {}});
            continue;
        }
        if (!closes) {
            if (!stack.empty() && !stack.back().entries.insert(std::string(line.name)).second)
                return false; // a value stated twice: the parser takes the first, a reader another
            if ((line.name == "GridName" || line.name == "DataFieldName") && !Quoted(line.value))
                return false;
            // Points past the tabs, at the G of GridName itself, for the text copied when the grid
            // closes.
            if (line.name == "GridName" && stack.size() == 2)
                gridText = text.data() + line.depth;
            // A grid's own values, and those of its dimensions and fields.
            if (stack.size() == 2 || stack.size() == 4)
                stack.back().values.emplace_back(line.name, line.value);
            continue;
        }
        // Kind and name must both match the innermost open one, so groups cannot overlap.
        if (stack.empty() || stack.back().object != (line.name == "END_OBJECT") || stack.back().name != line.value)
            return false;
        // From here on the stack holds only the parents of what has just closed, and the sizes
        // tested below count those.
        Open closed = std::move(stack.back());
        stack.pop_back();
        // Inside GridStructure: its grids at depth 1, each grid's fields at depth 3.
        const bool inGridStructure = !stack.empty() && stack.front().name == "GridStructure";
        if (stack.empty() && closed.name == "GridStructure")
            gridStructure = true;
        if (inGridStructure && stack.size() == 1) {
            if (closed.object || !Has(closed, {"GridName", "XDim", "YDim", "Dimension", "DataField", "MergedFields"}))
                return false;
            grid.name = Unquoted(ValueOf(closed, "GridName"));
            if (grid.name.size() > kLongestGridName || !gridText)
                return false;
            grid.xDim = ValueOf(closed, "XDim");
            grid.yDim = ValueOf(closed, "YDim");
            // Ends where the closing line starts, tabs included, so that line is not part of the
            // text.
            grid.text.assign(gridText, text.data());
            // Cleared so that the next grid cannot pass with this one's start.
            gridText = nullptr;
            structure.push_back(std::move(grid));
            // The old value was moved from; the next grid must start without fields or dimensions.
            grid = StructureGrid();
        }
        // The three parents are GridStructure, the grid and its DataField group. The grid is still
        // open, so the field goes to the pending one.
        if (inGridStructure && stack.size() == 3 && stack.back().name == "DataField") {
            if (!Has(closed, {"DataFieldName", "DataType", "DimList"}))
                return false;
            StructureField field{Unquoted(ValueOf(closed, "DataFieldName")), std::string(ValueOf(closed, "DataType")),
                                 DimensionList(ValueOf(closed, "DimList"))};
            if (field.name.size() > kLongestFieldName)
                return false;
            for (const std::string& dimension : field.dimensions)
                if (dimension.size() > kLongestDimensionName)
                    return false;
            grid.fields.push_back(std::move(field));
        }
        // Nothing is required of a dimension here: a missing name or size is passed on as an empty
        // string.
        if (inGridStructure && stack.size() == 3 && stack.back().name == "Dimension")
            grid.dimensions.emplace_back(Unquoted(ValueOf(closed, "DimensionName")), ValueOf(closed, "Size"));
        // Records the closed group in its parent, where Has looks for it. A second group of a name
        // already there is refused; a repeated object name is let through.
        if (!stack.empty() && !stack.back().entries.insert(closed.name).second && !closed.object)
            return false;
    }
    // Text cut short before END, or without a GridStructure group closed at the top level, is
    // refused even if each line was in order.
    return ended && gridStructure;
}
