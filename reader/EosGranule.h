// What an HDF-EOS2 granule holds, as the batch converter lists it and the job chooses from it:
// its grids, each with its size, projection and corners, and their fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Why an attribute of a field's data set was left out.
enum class AttributeFault : std::uint8_t {
    OtherType,  // not of the data set's type
    OtherCount, // not one value (two for valid_range)
    NotFinite,
};

struct IgnoredAttribute {
    std::string name; // "_FillValue", "valid_range", ...
    AttributeFault fault = AttributeFault::OtherType;
};

struct EosField {
    std::string name;
    std::int32_t numberType = 0; // HDF4's DFNT_ code
    std::uint32_t rank = 0;
    std::uint32_t width = 0, height = 0; // of a two-dimensional field; 0 otherwise
    std::optional<double> fillValue;
    std::optional<std::pair<double, double>> validRange; // minimum, maximum
    std::vector<IgnoredAttribute> ignoredAttributes;     // present in the file, but unusable
    // Two-dimensional, of 16-bit integer samples; whether its data set agrees with the
    // metadata is only known when it is opened for reading.
    bool convertible = false;
};

struct EosGrid {
    std::string name;
    std::uint32_t width = 0, height = 0;             // 0 when the grid declares a size out of range
    std::array<double, 2> upperLeft{}, lowerRight{}; // metres, or packed degrees (DDDMMMSSS.SS)
    std::int32_t projection = -1;                    // GCTP code, -1 when unreadable
    std::int32_t zone = 0, sphere = 0;
    std::array<double, 16> projectionParameters{};
    std::int32_t origin = 0, pixelRegistration = 0;
    std::vector<EosField> fields;
};

enum class GranuleStatus {
    Ok,
    NotAGranule, // not HDF4, no HDF-EOS structure metadata, or metadata the library cannot take
    NoGrids,
};

struct EosGranule {
    std::vector<EosGrid> grids;
};

// True when the file begins with HDF4's signature: the job then reads it as a granule.
bool HasHdfSignature(const char* path);

// Lists the granule's grids and fields. HDF4 and HDF-EOS read the file in a reader process
// (ReaderProcess.h): a damaged file that makes them crash ends in NotAGranule.
GranuleStatus ListGranule(const char* path, EosGranule& granule);

// The same in this process, which the helper runs.
GranuleStatus ListGranuleLocally(const char* path, EosGranule& granule);

class EosFile;
// The same, for a granule already open, holding LockHdf().
GranuleStatus ListOpenGranule(const EosFile& file, EosGranule& granule);

// Its parts, holding the lock too. The grids and fields as the structure metadata states
// them (names, types, sizes of fields), from the metadata parsed when the file was opened:
// what choosing a field takes, at no cost per field of the library's own parsing.
// gridGroups receives each grid's group, for GridDataSets (GridDataSets.h).
GranuleStatus OutlineOpenGranule(const EosFile& file, EosGranule& granule, std::vector<std::int32_t>& gridGroups);
// The grid's size, corners, projection, origin and pixel registration, as HDF-EOS reads them
// from the structure metadata.
void DescribeGrid(const EosFile& file, EosGrid& grid);
// The field's fill value and valid range, from its data set (an SDS index; FAIL for none).
void ReadFieldAttributes(const EosFile& file, std::int32_t dataSetIndex, EosField& field);

// GCTP's codes for the two projections this program writes, and HDF-EOS's for a grid whose
// first pixel is the upper-left one.
inline constexpr std::int32_t kGctpGeographic = 0;
inline constexpr std::int32_t kGctpSinusoidal = 16;
inline constexpr std::int32_t kOriginUpperLeft = 0;

// GCTP states angles as packed degrees, minutes and seconds (DDDMMMSSS.SS); HDF-EOS's own
// conversion, called holding LockHdf().
double PackedDmsToDegrees(double packed);

// "int16", "uint8", ...: a field's type as the user is told it.
const char* NumberTypeName(std::int32_t numberType);
bool IsConvertibleType(std::int32_t numberType);
bool IsUnsignedType(std::int32_t numberType);
