// One 16-bit field of an HDF-EOS grid read in this process, a block of rows at a time on one
// thread: what the helper process of EosFieldReader runs.
#pragma once

#include "EosFile.h"
#include "EosGranule.h"
#include "GridGeoreferencing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class FieldOpenStatus {
    Ok,
    NotAGranule,            // not an HDF-EOS2 file this program can read, or no grids in it
    FieldNotFound,          // no field of that name
    FieldAmbiguous,         // a field of that name in several grids, and no grid named
    FieldNotConvertible,    // not a two-dimensional int16 or uint16 field
    ProjectionNotSupported, // neither sinusoidal nor geographic, or corners that make no image
    ReadFailed,             // a grid without pixels, or a data set that is not what the metadata says
};

class LocalFieldReader {
public:
    LocalFieldReader();
    ~LocalFieldReader();
    LocalFieldReader(const LocalFieldReader&) = delete;
    LocalFieldReader& operator=(const LocalFieldReader&) = delete;

    // fieldName is a selector (FieldSelector.h): "FIELD", "GRID:FIELD", "\"GRID\":FIELD", or
    // empty for the granule's first convertible field.
    FieldOpenStatus Open(const char* path, const std::string& fieldName);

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
    FieldOpenStatus OpenHolding(const char* path, const std::string& fieldName);
    FieldOpenStatus CheckDataSet();

    EosFile m_file;
    std::unique_ptr<EosGridHandle> m_gridHandle; // released holding the lock
    EosGrid m_grid;
    EosField m_field;
    std::int32_t m_dataSet = -1; // the SDS index of the field's data set, -1 for none
    GridGeoreferencing m_georeferencing;
    std::uint32_t m_blockRows = 1;
};
