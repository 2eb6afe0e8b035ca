/*
 * Builds HDF-EOS2 grid files for the tests through the GD calls, then patches their bytes where a
 * test needs metadata the library would not write itself. WriteTestGranule creates the file,
 * writes each grid with its fields, closes the file and only then makes the replacements, since
 * these work on the finished bytes on disk. Sample values travel as doubles and take their field's
 * number type just before a library call. Where a handle is still open, a failure is kept in a
 * flag instead of returned at once, so that the handle is closed first.
 */
#include "TestGranule.h"

// clang-format off
#include <mfhdf.h>
#include <HdfEosDef.h>
// clang-format on

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Packs the samples one after another in the machine's own byte order, which is what the HDF calls
// expect of memory buffers. Each value is cast, not clamped, so it has to fit the type: 65535
// suits UInt16 but not Int16. Two Int16 samples give 4 bytes.
std::vector<unsigned char> Encoded(HdfType type, const std::vector<double>& samples)
{
    std::vector<unsigned char> bytes;
    auto append = [&bytes](auto value) {
        const auto* raw = reinterpret_cast<const unsigned char*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof value);
    };
    for (double sample : samples) {
        switch (type) {
        case HdfType::Char8:
            append(static_cast<char>(sample));
            break;
        case HdfType::Float32:
            append(static_cast<float>(sample));
            break;
        case HdfType::Float64:
            append(sample);
            break;
        case HdfType::Int8:
            append(static_cast<std::int8_t>(sample));
            break;
        case HdfType::UInt8:
            append(static_cast<std::uint8_t>(sample));
            break;
        case HdfType::Int16:
            append(static_cast<std::int16_t>(sample));
            break;
        case HdfType::UInt16:
            append(static_cast<std::uint16_t>(sample));
            break;
        case HdfType::Int32:
            append(static_cast<std::int32_t>(sample));
            break;
        case HdfType::UInt32:
            append(static_cast<std::uint32_t>(sample));
            break;
        }
    }
    return bytes;
}

bool WriteField(std::int32_t file, std::int32_t grid, const TestGrid& layout, const TestField& field)
{
    // Deflate level 6. Compression and tiling hold for the fields defined after them, so both are
    // set anew for each field, to "none" too; otherwise a field would inherit the previous one's
    // storage.
    int deflateLevel[5] = {6, 0, 0, 0, 0};
    if (GDdefcomp(grid, field.deflate ? HDFE_COMP_DEFLATE : HDFE_COMP_NONE, deflateLevel) == FAIL)
        return false;
    std::int32_t tile[3] = {1, static_cast<std::int32_t>(field.tileRows), static_cast<std::int32_t>(field.tileColumns)};
    bool tiled = field.tileRows && field.tileColumns;
    // Dimensions run slowest first. A field without bands skips the leading 1: with tiles of 5 by
    // 10 the shape is {1, 5, 10} with bands and {5, 10} without.
    std::int32_t* tileShape = field.withBands ? tile : tile + 1;
    if (GDdeftile(grid, tiled ? HDFE_TILE : HDFE_NOTILE, field.withBands ? 3 : 2, tiled ? tileShape : nullptr) == FAIL)
        return false;
    std::int32_t type = static_cast<std::int32_t>(field.type);
    if (GDdeffield(grid, field.name.c_str(), field.withBands ? "Bands,YDim,XDim" : "YDim,XDim", type, HDFE_NOMERGE) ==
        FAIL)
        return false;
    if (field.fillValue) {
        std::vector<unsigned char> fill = Encoded(field.type, {*field.fillValue});
        if (GDsetfillvalue(grid, const_cast<char*>(field.name.c_str()), fill.data()) == FAIL)
            return false;
    }
    std::vector<double> samples = SamplesOf(layout, field);
    // Both bands carry the same samples: a 20 by 10 grid writes 400 values, the second 200
    // repeating the first.
    if (field.withBands) {
        std::vector<double> both = samples;
        both.insert(both.end(), samples.begin(), samples.end());
        samples = both;
    }
    std::vector<unsigned char> data = Encoded(field.type, samples);
    std::int32_t start[3] = {0, 0, 0};
    std::int32_t height = static_cast<std::int32_t>(layout.height), width = static_cast<std::int32_t>(layout.width);
    std::int32_t edge2[2] = {height, width};
    std::int32_t edge3[3] = {2, height, width};
    if (GDwritefield(grid, field.name.c_str(), start, nullptr, field.withBands ? edge3 : edge2, data.data()) == FAIL)
        return false;
    // What follows needs the SD interface beneath the grid, so a field without a range, attributes
    // or an external file is finished here.
    if (!field.validRange && field.attributes.empty() && field.externalFile.empty())
        return true;
    std::int32_t hdf = -1, sd = -1;
    if (EHidinfo(file, &hdf, &sd) == FAIL)
        return false;
    std::int32_t dataSet = SDselect(sd, SDnametoindex(sd, field.name.c_str()));
    if (dataSet == FAIL)
        return false;
    bool ok = true;
    if (field.validRange) {
        std::vector<unsigned char> low = Encoded(field.type, {field.validRange->first});
        std::vector<unsigned char> high = Encoded(field.type, {field.validRange->second});
        // SDsetrange takes the maximum before the minimum, the reverse of the pair's order.
        ok = SDsetrange(dataSet, high.data(), low.data()) != FAIL;
    }
    for (const TestAttribute& attribute : field.attributes) {
        std::vector<unsigned char> values = Encoded(attribute.type, attribute.values);
        ok = ok && SDsetattr(dataSet, attribute.name.c_str(), static_cast<std::int32_t>(attribute.type),
                             static_cast<std::int32_t>(attribute.values.size()), values.data()) != FAIL;
    }
    // Comes last, when the samples are already in the granule, so that the call has data to move
    // out.
    if (!field.externalFile.empty())
        ok = ok && SDsetexternalfile(dataSet, field.externalFile.c_str(), 0) != FAIL;
    SDendaccess(dataSet);
    return ok;
}

bool WriteGrid(std::int32_t file, const TestGrid& layout)
{
    // Local copies, because the library takes pointers to non-const values.
    std::array<double, 2> upperLeft = layout.upperLeft, lowerRight = layout.lowerRight;
    std::int32_t grid = GDcreate(file, const_cast<char*>(layout.name.c_str()), static_cast<std::int32_t>(layout.width),
                                 static_cast<std::int32_t>(layout.height), upperLeft.data(), lowerRight.data());
    if (grid == FAIL)
        return false;
    std::array<double, 16> parameters = layout.projectionParameters;
    bool ok = GDdefproj(grid, layout.projection, 0, layout.sphere, parameters.data()) != FAIL;
    // The "Bands" dimension belongs to the grid and must exist before a field names it, so it is
    // defined once, at the first field that needs it.
    for (const TestField& field : layout.fields)
        if (field.withBands) {
            ok = ok && GDdefdim(grid, "Bands", 2) != FAIL;
            break;
        }
    for (const TestField& field : layout.fields)
        ok = ok && WriteField(file, grid, layout, field);
    // The detach stands first in the condition so that it runs even after a failed field.
    return GDdetach(grid) != FAIL && ok;
}

bool ApplyEdits(const std::string& path, const std::vector<std::pair<std::string, std::string>>& edits,
                const std::vector<std::pair<std::string, std::string>>& renames)
{
    if (edits.empty() && renames.empty())
        return true;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Renames come before edits, so an edit's search text has to be written as it reads after the
    // renames. Equal lengths keep every offset in the file valid.
    for (const auto& [from, to] : renames) {
        if (from.size() != to.size() || bytes.find(from) == std::string::npos)
            return false;
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
    }
    for (const auto& [from, to] : edits) {
        std::size_t at = bytes.find(from);
        if (at == std::string::npos)
            return false;
        bytes.replace(at, from.size(), to);
        // The metadata is padded with zeros to its attribute's size: the padding after it
        // gives or takes the difference, so that nothing else in the file moves.
        std::size_t padding = bytes.find('\0', at + to.size());
        if (padding == std::string::npos)
            return false;
        // A longer text must find enough zeros to swallow: going from 3 to 5 characters erases 2
        // of them, and fails if either byte is something else. A shorter one, from 5 to 3, adds 2
        // zeros.
        if (to.size() > from.size()) {
            std::size_t extra = to.size() - from.size();
            if (bytes.compare(padding, extra, std::string(extra, '\0')) != 0)
                return false;
            bytes.erase(padding, extra);
        } else {
            bytes.insert(padding, from.size() - to.size(), '\0');
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

std::vector<double> SamplesOf(const TestGrid& grid, const TestField& field)
{
    if (!field.samples.empty())
        return field.samples;
    std::vector<double> samples(std::size_t{grid.width} * grid.height);
    // Default values run from 0 to 99 and start again, so sample 100 is 0; they fit even the 8-bit
    // types.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<double>(i % 100);
    return samples;
}

bool WriteTestGranule(const std::string& path, const TestGranule& granule)
{
    std::int32_t file = GDopen(const_cast<char*>(path.c_str()), DFACC_CREATE);
    if (file == FAIL)
        return false;
    bool ok = true;
    for (const TestGrid& grid : granule.grids)
        ok = ok && WriteGrid(file, grid);
    // Closed even when a grid failed, and before the edits, because the library finishes writing
    // the file on closing.
    ok = GDclose(file) != FAIL && ok;
    return ok && ApplyEdits(path, granule.edits, granule.renames);
}

TestGranule VegetationGranule(std::uint32_t width, std::uint32_t height)
{
    TestGrid grid;
    grid.width = width;
    grid.height = height;
    TestField ndvi;
    ndvi.name = "250m 16 days NDVI";
    ndvi.fillValue = -3000;
    ndvi.validRange = std::make_pair(-2000.0, 10000.0);
    TestField quality;
    quality.name = "250m 16 days VI Quality";
    quality.type = HdfType::UInt16;
    quality.fillValue = 65535;
    quality.validRange = std::make_pair(0.0, 65534.0);
    // NDVI values stay within -10000 and 10000: i = 1 gives 37 - 10000 = -9963. The cast to int
    // comes before the subtraction, which would wrap in unsigned arithmetic.
    for (std::uint32_t i = 0; i < width * height; ++i) {
        ndvi.samples.push_back(static_cast<double>(static_cast<int>(i * 37 % 20001) - 10000));
        quality.samples.push_back(static_cast<double>(i * 131 % 65536));
    }
    // The first pixel is the fill value, so the image has at least one pixel without data. This
    // needs a width and height above zero.
    ndvi.samples[0] = -3000;
    grid.fields = {ndvi, quality};
    TestGranule granule;
    granule.grids = {grid};
    return granule;
}
