// How a conversion ended, or why it did not: what the job returns and its parts pass up.
#pragma once

namespace pardovex {

enum class ConvertStatus {
    Ok,
    OpenInputFailed,   // not a TIFF, missing, unreadable
    GeoKeysFailed,     // a GeoKey directory the GeoTIFF library refuses
    UnsupportedFormat, // not one 16-bit integer sample per pixel
    OutputIsInput,     // the output path names the input file
    CreateOutputFailed,
    ReadFailed,
    WriteFailed,
    OutOfMemory,
    Stopped, // the progress asked the job to stop
    // HDF-EOS granules:
    FieldNotFound,          // no field of the name asked for
    FieldAmbiguous,         // a field of that name in several grids: "GRID:FIELD" tells which
    FieldNotConvertible,    // not a two-dimensional int16 or uint16 field
    ProjectionNotSupported, // a grid neither sinusoidal nor geographic, or corners that make no image
    // A region (RegionOptions):
    RegionNotABox,            // west >= east, south >= north, a value not finite or out of range
    RegionAcrossAntimeridian, // a longitude box whose west is east of its east
    RegionOutsideInput,       // a box that does not overlap the inputs
    RegionWithoutLattice,     // inputs without a pixel scale or transformation to cut a window of
    RegionCrsUnknown,         // a CRS that PROJ cannot make from the inputs' georeferencing
    RegionLonLatUnavailable,  // a longitude box where PROJ cannot be loaded (the Windows build)
};

} // namespace pardovex
