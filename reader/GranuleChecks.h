// Checks made on a granule before HDF4 and HDF-EOS read it. Both libraries trust their file:
// HDF4 reads some elements into fixed buffers at the sizes the file states, and HDF-EOS
// parses its structure metadata with string searches whose failures it does not test. A
// file that would lead either astray is refused here instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// HDF4's table of data descriptors: every block and element inside the file, no loop, the
// library's version record no longer than the buffer it is read into, and every special
// element of a kind DataElementKind.h lets the libraries read.
bool HasSoundDescriptors(const char* path);

// The structure metadata laid out as HDF-EOS writes it, which is the only layout its parser
// survives: one "NAME=VALUE" per line indented by its depth, groups and objects that close
// in order, every grid with its name, size and dimension, field and merged-field groups, and
// every field with its name, type and dimensions, and no name longer than the buffers HDF-EOS
// copies it into (below). Fills structure with what it states.
struct StructureField {
    std::string name, dataType;          // DataType as written: "DFNT_INT16"
    std::vector<std::string> dimensions; // of DimList, in order
};
struct StructureGrid {
    std::string name;
    std::string xDim, yDim;                                      // as written
    std::vector<std::pair<std::string, std::string>> dimensions; // name and size, as written
    std::vector<StructureField> fields;
    // The grid's text from its GridName line to the end of its group, which HDF-EOS searches
    // for the grid's values (DescribeGrid, EosGranule.h).
    std::string text;
};

// HDF-EOS copies a grid's name into buffers of 65 bytes (GDdetach) and 80 (GDgridinfo,
// GDfieldinfo), which is why it writes none longer than HDF4's 64; each name in a field's
// dimension list into one of 64 (GDfieldinfo); and it writes no field name longer than 249.
inline constexpr std::size_t kLongestGridName = 64;
inline constexpr std::size_t kLongestDimensionName = 63;
inline constexpr std::size_t kLongestFieldName = 249;
bool HasSoundStructure(std::string_view metadata, std::vector<StructureGrid>& structure);
