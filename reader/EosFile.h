// One HDF-EOS2 granule open for reading through HDF-EOS's grid interface, and the HDF4
// scientific-data interface beneath it. Every member is called holding LockHdf().
#pragma once

#include "GranuleChecks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class EosFile {
public:
    EosFile() = default;
    ~EosFile(); // takes the lock itself
    EosFile(const EosFile&) = delete;
    EosFile& operator=(const EosFile&) = delete;

    // False for anything but a regular HDF4 file whose descriptors and structure metadata
    // the libraries can take safely (GranuleChecks.h).
    bool Open(const char* path);

    std::int32_t Id() const { return m_file; }
    std::int32_t Hdf() const { return m_hdf; }
    std::int32_t ScientificData() const { return m_scientificData; }
    // The length of the structure metadata: no name, list or dimension the library copies
    // out of it is longer, which sizes the buffers it copies into.
    std::size_t MetadataLength() const { return m_metadataLength; }
    // The grids the structure metadata describes: only these may be attached, since HDF-EOS
    // finds a grid's group by a name it takes from elsewhere in the file.
    bool Describes(const std::string& gridName) const { return Structure(gridName) != nullptr; }
    // What the structure metadata states of the grid (the first of that name), or null.
    const StructureGrid* Structure(const std::string& gridName) const;

private:
    std::int32_t m_file = -1;
    std::int32_t m_hdf = -1;
    std::int32_t m_scientificData = -1;
    std::size_t m_metadataLength = 0;
    std::vector<StructureGrid> m_structure;
    std::unordered_map<std::string, std::size_t> m_gridByName;
};

// A grid of the open granule, detached when it goes; called holding the lock as well.
class EosGridHandle {
public:
    EosGridHandle(const EosFile& file, const char* gridName);
    ~EosGridHandle();
    EosGridHandle(const EosGridHandle&) = delete;
    EosGridHandle& operator=(const EosGridHandle&) = delete;
    std::int32_t Id() const { return m_grid; }
    explicit operator bool() const { return m_grid != -1; }

private:
    std::int32_t m_grid = -1;
};
