// What an HDF-EOS2 granule holds, as the front ends show it (the batch converter's --list,
// the dialog's choice of field), and the names its fields' outputs take.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pardovex {

struct GranuleField {
    std::string name;
    std::string type; // "int16", "uint8", ...
    std::uint32_t width = 0, height = 0;
    std::optional<double> fillValue;
    std::optional<std::pair<double, double>> validRange; // minimum, maximum
    bool convertible = false;                            // int16 or uint16, two-dimensional
    // Attributes the file holds but the job leaves out, and why, as the user is told it:
    // "_FillValue ignorado: tipo diferente do campo".
    std::vector<std::string> ignoredAttributes;
    // What ConvertOptions::field takes to convert exactly this field: the name, or where that
    // would name another field or several, "GRID:FIELD", or where even that would,
    // "\"GRID\":FIELD".
    std::string selector;
};

struct GranuleGrid {
    std::string name;
    std::uint32_t width = 0, height = 0;
    std::string projection; // "sinusoidal", "geográfica", or "GCTP n" for others
    std::vector<GranuleField> fields;
};

// True when the file is an HDF4 file (by its first bytes): the job reads it as a granule.
bool IsGranule(const std::filesystem::path& path);

// The granule's grids and fields; false when it cannot be read as a granule.
bool ReadGranuleContents(const std::filesystem::path& path, std::vector<GranuleGrid>& grids);

// While one lives on a thread, the reader of a granule that thread has listed, or read a
// field of, serves the next field of the same granule instead of opening it anew; the
// readers kept end with the last one. For a program that converts many fields of a granule.
class ReaderReuse;
class GranuleReaderReuse {
public:
    GranuleReaderReuse();
    ~GranuleReaderReuse();
    GranuleReaderReuse(const GranuleReaderReuse&) = delete;
    GranuleReaderReuse& operator=(const GranuleReaderReuse&) = delete;

private:
    std::unique_ptr<ReaderReuse> m_reuse;
};

// The output's file name for a field, after the granule and the field as MODIS users' own
// GeoTIFFs are named: "<granule's name without .hdf>.<selector>.tif", with spaces and the
// characters a file name cannot hold (on Linux or Windows) turned into "_".
std::string FieldOutputName(const std::filesystem::path& granule, const std::string& selector);

} // namespace pardovex
