#include "quality/QualityStage.h"

#include "input/HdfFieldInput.h"
#include "input/TiffInput.h"
#include "pardovex/Granule.h"
#include "quality/MaskedInput.h"
#include "quality/QualityMask.h"
#include "quality/SameLattice.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace pardovex {

namespace {

// The index rule sets a sample apart for pixels without data (-3000, which it maps to 0), as
// MOD13 writes them; the other rules set none aside, and a masked pixel would read as data.
constexpr std::int16_t kIndexRuleFill = -3000;

bool EndsWith(std::string_view text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The field of the index field's grid that a kind of preset speaks of, as MOD13 names it
// ("250m 16 days VI Quality", "1 km monthly pixel reliability"); empty when there is none.
std::string OwnQualityField(const std::filesystem::path& path, const std::string& grid, QualityKind kind)
{
    std::vector<GranuleGrid> grids;
    if (!ReadGranuleContents(path, grids))
        return "";
    const std::string_view end = kind == QualityKind::Reliability ? "pixel reliability" : "VI Quality";
    for (const GranuleGrid& listed : grids)
        if (listed.name == grid)
            for (const GranuleField& field : listed.fields)
                if (EndsWith(field.name, end))
                    return "\"" + listed.name + "\":" + field.name;
    return "";
}

bool IsEightBit(const std::string& type)
{
    return type == "int8" || type == "uint8";
}

void Refuse(OpenedInput& opened, ConvertStatus status)
{
    opened.raster.reset();
    opened.status = status;
}

// Opens the quality field for tests of one kind (AnyBits when the user named the field or the
// file, which then answers every preset); false, with opened refused, when it cannot serve.
bool OpenQuality(OpenedInput& opened, const std::filesystem::path& path, const ConvertOptions& options,
                 QualityKind kind, OpenedInput& quality)
{
    const QualityOptions& asked = options.quality;
    ConvertOptions qualityOptions;
    qualityOptions.progress = options.progress;
    const bool granule = IsGranule(path);
    std::filesystem::path file = path;
    if (!asked.qualityFile.empty()) {
        file = asked.qualityFile;
        qualityOptions.field = asked.qualityField;
    } else if (!granule) {
        Refuse(opened, ConvertStatus::QualityFieldNotFound);
        return false;
    } else if (!asked.qualityField.empty()) {
        qualityOptions.field = asked.qualityField;
    } else {
        qualityOptions.field = OwnQualityField(path, opened.grid, kind);
        if (qualityOptions.field.empty()) {
            Refuse(opened, ConvertStatus::QualityFieldNotFound);
            return false;
        }
    }
    quality = IsHdfFile(file) ? HdfFieldInput::OpenQualityField(file, qualityOptions) : TiffInput::Open(file);
    if (!quality.raster) {
        opened.raster.reset();
        opened.status = quality.status;
        opened.systemError = quality.systemError;
        opened.field = quality.field;
        opened.fieldType = quality.fieldType;
        opened.grid = quality.grid;
        if (file != path)
            opened.file = file;
        return false;
    }
    if (file != path)
        quality.file = file;
    return true;
}

} // namespace

void ApplyQualityMask(OpenedInput& opened, const std::filesystem::path& path, const ConvertOptions& options)
{
    const QualityOptions& asked = options.quality;
    if (!opened.raster || asked.mask.empty())
        return;
    std::vector<QualityTest> tests;
    if (!ParseQualityMask(asked.mask, tests) || tests.empty())
        return Refuse(opened, ConvertStatus::QualityMaskInvalid);
    std::optional<std::int16_t> fill = opened.raster->FillSample();
    const MappingRule rule = options.chooseRule ? options.chooseRule(opened.raster->RuleText()) : options.rule;
    if (!fill && rule == MappingRule::Index)
        fill = kIndexRuleFill;
    if (!fill)
        return Refuse(opened, ConvertStatus::NoFillForMask);

    // A field named by the user answers every preset: one test of them all.
    const bool named = !asked.qualityField.empty() || !asked.qualityFile.empty();
    if (named) {
        bool vi = false, reliability = false;
        for (const QualityTest& test : tests) {
            vi = vi || test.kind == QualityKind::ViQuality;
            reliability = reliability || test.kind == QualityKind::Reliability;
        }
        // One field cannot hold both the VI Quality bits and the pixel reliability.
        if (vi && reliability)
            return Refuse(opened, ConvertStatus::QualityFieldUnsuitable);
        for (std::size_t i = 1; i < tests.size(); ++i)
            *tests.front().keep &= *tests[i].keep;
        tests.front().kind = vi ? QualityKind::ViQuality : reliability ? QualityKind::Reliability : QualityKind::AnyBits;
        tests.resize(1);
    }
    // Each field is a stage over the one before: a preset of the VI Quality bits and one of
    // the pixel reliability mask by both fields.
    for (QualityTest& test : tests) {
        OpenedInput quality;
        if (!OpenQuality(opened, path, options, test.kind, quality))
            return;
        if (!SameLattice(*opened.raster, *quality.raster)) {
            opened.field = quality.field;
            opened.file = quality.file;
            return Refuse(opened, ConvertStatus::QualityLatticeMismatch);
        }
        // A granule's field tells what it holds by its type: the VI Quality bits take 16,
        // the pixel reliability 8 (a GeoTIFF's 16-bit samples may hold either).
        const bool eightBit = IsEightBit(quality.fieldType);
        if ((test.kind == QualityKind::ViQuality && eightBit) ||
            (test.kind == QualityKind::Reliability && !quality.fieldType.empty() && !eightBit)) {
            opened.field = quality.field;
            opened.fieldType = quality.fieldType;
            return Refuse(opened, ConvertStatus::QualityFieldUnsuitable);
        }
        auto* masked = new (std::nothrow) MaskedInput(std::move(opened.raster), std::move(quality.raster), test, *fill);
        if (!masked)
            return Refuse(opened, ConvertStatus::OutOfMemory);
        opened.raster.reset(masked);
    }
}

} // namespace pardovex
