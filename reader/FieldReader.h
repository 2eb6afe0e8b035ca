// One 16-bit field of an HDF-EOS grid read in this process, a block of rows at a time on one
// thread, from a granule opened once for all the fields read of it: what the reader process
// of FieldReaderProxy runs.
#pragma once

#include "EosFile.h"
#include "EosGranule.h"
#include "FieldSelector.h"
#include "GridDataSets.h"
#include "GridGeoreferencing.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

enum class FieldOpenStatus {
    Ok,
    NotAGranule,            // not an HDF-EOS2 file this program can read, or no grids in it
    FieldNotFound,          // no field of that name
    FieldAmbiguous,         // a field of that name in several grids, and no grid named
    FieldNotConvertible,    // not a two-dimensional int16 or uint16 field
    ProjectionNotSupported, // neither sinusoidal nor geographic, or corners that make no image
    ReadFailed,             // a grid without pixels, or a data set that is not what the metadata says
};

// The granule open, with what choosing and reading its fields takes, found once: its outline,
// and its grids' data sets as each is first asked for.
class LocalGranule {
public:
    LocalGranule() = default;
    LocalGranule(const LocalGranule&) = delete;
    LocalGranule& operator=(const LocalGranule&) = delete;

    // Ok, or why the granule cannot be read (NotAGranule, NoGrids).
    GranuleStatus Open(const char* path);

    const EosFile& File() const { return m_file; }
    const EosGranule& Outline() const { return m_outline; }
    const FieldSelectors& Selectors() const { return *m_selectors; }
    // Holding the lock.
    const DataSetIndices& DataSets(std::size_t grid);

private:
    EosFile m_file;
    EosGranule m_outline;
    std::vector<std::int32_t> m_gridGroups;
    std::unique_ptr<FieldSelectors> m_selectors;
    std::unordered_map<std::size_t, DataSetIndices> m_dataSets;
};

class FieldReader {
public:
    // granule, open, outlives the reader.
    explicit FieldReader(LocalGranule& granule) : m_granule(granule) {}
    ~FieldReader(); // takes the lock itself
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // fieldName is a selector (FieldSelector.h): "FIELD", "GRID:FIELD", "\"GRID\":FIELD", or
    // empty for the granule's first convertible field.
    // eightBitToo also takes a two-dimensional 8-bit field, read widened (a quality field).
    FieldOpenStatus Open(const std::string& fieldName, bool eightBitToo = false);

    // After Open, whatever it returned: what was found (the grid, the field, as far as known).
    const EosGrid& Grid() const { return m_grid; }
    const EosField& Field() const { return m_field; }
    const GridGeoreferencing& Georeferencing() const { return m_georeferencing; }
    std::uint32_t Width() const { return m_grid.width; }
    std::uint32_t Height() const { return m_grid.height; }

    // Rows a read should take at a time: a tile's height for a tiled field, so that no tile
    // is decoded twice; otherwise some hundred kilobytes.
    std::uint32_t BlockRows() const { return m_blockRows; }

    // Rows firstRow to firstRow + count - 1 into out (count * Width() samples); unsigned
    // samples are delivered as their bits read signed. False when the library cannot read
    // them (damaged compressed data, a file cut short).
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out);

private:
    FieldOpenStatus OpenHolding(const std::string& fieldName, bool eightBitToo);
    FieldOpenStatus CheckDataSet();

    LocalGranule& m_granule;
    EosGrid m_grid;
    EosField m_field;
    std::int32_t m_dataSet = -1;     // the SDS index of the field's data set, -1 for none
    std::int32_t m_openDataSet = -1; // its SDS id once checked, -1 before
    GridGeoreferencing m_georeferencing;
    std::uint32_t m_blockRows = 1;
    bool m_eightBit = false; // read widened to 16 bits
};
