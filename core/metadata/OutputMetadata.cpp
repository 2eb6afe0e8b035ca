/*
 * Builds the list of facts about an output band and writes it into the TIFF as GDAL's tags.
 * OutputItems gathers the list from the input's name and description, the mapping rule and the
 * quality options, and PhysicalScaleOf supplies the scale and offset of the linear rules.
 * WriteOutputMetadata then registers the tags with libtiff and sets them. The texts of
 * RuleDescription and the numbers of PhysicalScaleOf describe the same mapping, so they must
 * change together.
 */
#include "metadata/OutputMetadata.h"

#include "PathText.h"
#include "metadata/ModisName.h"

#include <charconv>

#ifndef PARDOVEX_VERSION
#error "PARDOVEX_VERSION is the build's to define"
#endif

namespace pardovex {

namespace {

// The shortest text that reads back as the same double, whatever the locale.
std::string NumberText(double value)
{
    // The shortest form of a double takes at most 24 characters, so 32 hold it. to_chars writes no
    // terminating zero, hence the length from end.ptr.
    char text[32];
    std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

const char* RuleDescription(MappingRule rule)
{
    switch (rule) {
    case MappingRule::Index:
        return "index: trunc((sample / 10000 + 1) * 127.5), -10000..10000 onto 0..255, -3000 to 0";
    case MappingRule::Quality:
        return "quality: bits 2-3 of the sample as bits 5-6, the other bits 0";
    case MappingRule::Default:
        return "default: trunc((sample / 10000 + 0.01) * 255), -100..10000 onto 0..255";
    }
    return "";
}

// GDAL's tags, which this libtiff does not know by itself: ASCII values of any length.
bool RegisterGdalTags(TIFF* output)
{
    // The counts of -1 allow any length, and the last 0 (no count passed) lets TIFFSetField take
    // the text alone.
    static const TIFFFieldInfo kTags[] = {
        {TIFFTAG_GDAL_METADATA, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALMetadata")},
        {TIFFTAG_GDAL_NODATA, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")}};
    // Registers nothing when both tags are already known to this handle.
    if (TIFFFindField(output, TIFFTAG_GDAL_METADATA, TIFF_ANY) && TIFFFindField(output, TIFFTAG_GDAL_NODATA, TIFF_ANY))
        return true;
    return TIFFMergeFieldInfo(output, kTags, 2) == 0;
}

} // namespace

std::optional<PhysicalScale> PhysicalScaleOf(MappingRule rule)
{
    // The linear rules are floor((sample - lowest) * 51 / width): a step is width / 51
    // samples wide and the value v's starts at lowest + v * width / 51.
    switch (rule) {
    // Width 4000: sample 5000 becomes floor(15000 * 51 / 4000) = 191, and 191 taken back gives
    // about 5019.6, within half a step (39.2) of it.
    case MappingRule::Index:
        return PhysicalScale{4000.0 / 51, -10000 + 2000.0 / 51};
    case MappingRule::Default:
        // Width 2000: sample 0 becomes floor(100 * 51 / 2000) = 2, which goes back to about -1.96.
        return PhysicalScale{2000.0 / 51, -100 + 1000.0 / 51};
    case MappingRule::Quality:
        break;
    }
    return std::nullopt;
}

std::vector<GdalItem> OutputItems(const SampleDescription& description, MappingRule rule, const QualityOptions& quality)
{
    std::vector<GdalItem> items;
    // Items of the whole dataset carry sample -1, those of the band 0; an empty value leaves its
    // item out.
    auto dataset = [&items](const char* name, std::string value) {
        if (!value.empty())
            items.push_back({name, std::move(value), -1, ""});
    };
    const ModisName name = ParseModisName(Utf8Path(description.source.filename()));
    dataset("PRODUCT", name.product);
    // A mosaic's tiles, in the order of its inputs, each once.
    std::string tiles = name.tile;
    for (const std::filesystem::path& other : description.otherSources) {
        const std::string tile = ParseModisName(Utf8Path(other.filename())).tile;
        // The commas around both sides make only a whole entry match. Inputs of h13v10, h14v10 and
        // h13v10 give "h13v10,h14v10".
        if (!tile.empty() && ("," + tiles + ",").find("," + tile + ",") == std::string::npos)
            tiles += (tiles.empty() ? "" : ",") + tile;
    }
    dataset("TILE", tiles);
    dataset("DATE", name.date);
    dataset("COLLECTION", name.collection);
    const std::optional<BitRange>& bits = quality.bits;
    const std::string bitsText =
        bits ? "bits " + std::to_string(bits->lo) + "-" + std::to_string(bits->hi) + " of the 16-bit sample" : "";
    dataset("MAPPING_RULE", bits ? "bit field: " + bitsText + ", 255 for the fill" : RuleDescription(rule));
    dataset("QUALITY_MASK", quality.mask);
    dataset("PROCESSING_SOFTWARE", std::string("Pardovex ") + PARDOVEX_VERSION);

    // A bit field goes before the rule: its values are bits, so no scale or offset is written even
    // when the rule is a linear one.
    if (bits) {
        items.push_back({"BITS", "the value of " + bitsText, 0, ""});
    } else if (std::optional<PhysicalScale> physical = PhysicalScaleOf(rule)) {
        items.push_back({"OFFSET", NumberText(physical->offset), 0, "offset"});
        items.push_back({"SCALE", NumberText(physical->scale), 0, "scale"});
        if (!description.units.empty())
            items.push_back({"UNITTYPE", description.units, 0, "unittype"});
    } else {
        items.push_back({"BITS", "bits 5-6: bits 2-3 of the 16-bit quality sample; bits 0-4 and 7: 0", 0, ""});
    }
    // The input's own long name wins; the layer from the file name stands in when it is empty.
    const std::string& band = description.longName.empty() ? name.layer : description.longName;
    if (!band.empty())
        items.push_back({"DESCRIPTION", band, 0, "description"});
    return items;
}

bool WriteOutputMetadata(TIFF* output, const std::vector<GdalItem>& items, const FillMarking& marking)
{
    // Must come first: TIFFSetField refuses a tag the handle does not know.
    if (!RegisterGdalTags(output))
        return false;
    if (!items.empty() && TIFFSetField(output, TIFFTAG_GDAL_METADATA, GdalMetadataText(items).c_str()) != 1)
        return false;
    // A marking without a nodata value is a success with the tag left out.
    return !marking.nodata || TIFFSetField(output, TIFFTAG_GDAL_NODATA, std::to_string(*marking.nodata).c_str()) == 1;
}

} // namespace pardovex
