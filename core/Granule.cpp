/*
 * Turns what the granule reader finds in an HDF file into the plain grids and fields that front
 * ends list. ReadGranuleContents fetches the listing once, then walks it grid by grid, wording
 * projections and ignored attributes in Portuguese and giving each field a selector. The small
 * functions around it pass the reader's path on, recognise granules and hold the readers kept for
 * reuse.
 */
#include "pardovex/Granule.h"
#include "pardovex/Program.h"

#include "EosGranule.h"
#include "FieldSelector.h"
#include "ReaderPool.h"
#include "ReaderProcess.h"
#include "input/HdfFieldInput.h"

#include <new>

namespace pardovex {

namespace {

std::string ProjectionName(std::int32_t projection)
{
    if (projection == kGctpSinusoidal)
        return "sinusoidal";
    if (projection == kGctpGeographic)
        return "geográfica";
    // Any other projection shows its number, so code 99 would read "GCTP 99".
    return "GCTP " + std::to_string(projection);
}

std::string IgnoredText(const IgnoredAttribute& attribute)
{
    switch (attribute.fault) {
    case AttributeFault::OtherType:
        return attribute.name + " ignorado: tipo diferente do campo";
    case AttributeFault::OtherCount:
        return attribute.name + " ignorado: número de valores inesperado";
    case AttributeFault::NotFinite:
        return attribute.name + " ignorado: valor não finito";
    case AttributeFault::NotText:
        return attribute.name + " ignorado: não é texto";
    }
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // when a new fault has no text.
    return attribute.name + " ignorado";
}

} // namespace

// The granule reader's own keeping of readers, under the face's name for it.
class ReaderReuse {
    ::ReaderReuse m_readers;
};

void SetGranuleReaderPath(const std::filesystem::path& reader)
{
    SetReaderPath(reader.string());
}

bool IsGranule(const std::filesystem::path& path)
{
    return IsHdfFile(path);
}

// When memory runs out, nothrow new gives null instead of throwing, so the constructor still
// completes with nothing held.
GranuleReaderReuse::GranuleReaderReuse() : m_reuse(new (std::nothrow) ReaderReuse) {}

GranuleReaderReuse::~GranuleReaderReuse() = default;

bool ReadGranuleContents(const std::filesystem::path& path, std::vector<GranuleGrid>& grids)
{
    // Cleared before the listing is tried, so a false return leaves the list empty and no earlier
    // granule's grids behind.
    grids.clear();
    EosGranule granule;
    if (ListGranule(path.c_str(), granule) != GranuleStatus::Ok)
        return false;
    // Built once from all the grids; SelectorOf takes positions in this same list, so g and f must
    // stay the granule's own indices.
    const FieldSelectors selectors(granule.grids);
    for (std::size_t g = 0; g < granule.grids.size(); ++g) {
        const EosGrid& grid = granule.grids[g];
        // The reference stays valid for the whole pass, because grids grows again only at the next
        // turn of the loop.
        GranuleGrid& out = grids.emplace_back();
        out.name = grid.name;
        out.width = grid.width;
        out.height = grid.height;
        out.projection = ProjectionName(grid.projection);
        for (std::size_t f = 0; f < grid.fields.size(); ++f) {
            const EosField& field = grid.fields[f];
            GranuleField& listed = out.fields.emplace_back();
            listed.name = field.name;
            listed.type = NumberTypeName(field.numberType);
            listed.width = field.width;
            listed.height = field.height;
            listed.fillValue = field.fillValue;
            listed.validRange = field.validRange;
            for (const IgnoredAttribute& attribute : field.ignoredAttributes)
                listed.ignoredAttributes.push_back(IgnoredText(attribute));
            // Checked to come back to this very field; a field no selector reaches is none to convert.
            listed.selector = selectors.SelectorOf(g, f);
            listed.convertible = field.convertible && !listed.selector.empty();
        }
    }
    return true;
}

} // namespace pardovex
