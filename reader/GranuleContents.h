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
    OtherCount, // not one value (two for valid_range), or text longer than a name can be
    NotFinite,
    NotText, // a long name or unit of numbers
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
    std::string longName, units;                         // the text attributes; "" when absent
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
