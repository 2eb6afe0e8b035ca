// Listing an HDF-EOS2 granule's grids and fields, and the facts about HDF4's number types
// that the listing and the job share.
#pragma once

#include "GranuleContents.h"

#include <cstdint>
#include <vector>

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
