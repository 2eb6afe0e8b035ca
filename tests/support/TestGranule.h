// Small HDF-EOS2 granules written with the library's own writing calls, for the tests.
#pragma once

#include "ModisGrid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// HDF4's number types (DFNT_), without its headers, which clash with libtiff's.
enum class HdfType : std::int32_t {
    Char8 = 4,
    Float32 = 5,
    Float64 = 6,
    Int8 = 20,
    UInt8 = 21,
    Int16 = 22,
    UInt16 = 23,
    Int32 = 24,
    UInt32 = 25,
};

// An attribute of a field's data set, of any type and number of values.
struct TestAttribute {
    std::string name;
    HdfType type = HdfType::Int16;
    std::vector<double> values; // converted to the type
};

struct TestField {
    std::string name = "NDVI";
    HdfType type = HdfType::Int16;
    std::vector<double> samples; // height * width, converted to the type; empty: sample i is i
    std::optional<double> fillValue;
    std::optional<std::pair<double, double>> validRange; // minimum, maximum
    bool deflate = true;                                 // the whole field as one Deflate stream
    std::uint32_t tileRows = 0, tileColumns = 0;         // chunked when set
    bool withBands = false;                              // a third dimension, "Bands", of 2
    std::vector<TestAttribute> attributes;               // set once the samples are written
    // When set, the samples are moved out of the granule into this file, an absolute path,
    // as an HDF4 external element (uncompressed fields only).
    std::string externalFile;
};

inline constexpr double kModisTileSize = 1111950.5197;

struct TestGrid {
    std::string name = "MODIS_Grid_16DAY_250m_500m_VI";
    std::uint32_t width = 20, height = 10;
    // The upper-left tile of the MODIS sinusoidal grid by default.
    std::array<double, 2> upperLeft{-20015109.354, 10007554.677};
    std::array<double, 2> lowerRight{-20015109.354 + kModisTileSize, 10007554.677 - kModisTileSize};
    std::int32_t projection = 16; // GCTP sinusoidal; 0 geographic (corners in packed degrees)
    std::int32_t sphere = -1;
    std::array<double, 16> projectionParameters{kModisRadius};
    std::vector<TestField> fields{TestField{}};
};

struct TestGranule {
    std::vector<TestGrid> grids{TestGrid{}};
    // Replacements made in the file's bytes once it is written, in the structure metadata
    // (whose zero padding makes up for a change of length): metadata that says something
    // else than the data sets.
    std::vector<std::pair<std::string, std::string>> edits;
    // Every occurrence in the file replaced by text of the same length, in the metadata and
    // in HDF4's own names alike: names the library refuses to write ("A:X" written as "A_X").
    std::vector<std::pair<std::string, std::string>> renames;
};

// The samples of field as written, as doubles.
std::vector<double> SamplesOf(const TestGrid& grid, const TestField& field);

// Writes granule at path; false on any library failure or an edit that finds nothing.
bool WriteTestGranule(const std::string& path, const TestGranule& granule);

// A granule of one sinusoidal grid with an NDVI field and a VI Quality field, like MOD13.
TestGranule VegetationGranule(std::uint32_t width, std::uint32_t height);
