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
    // Reprojection:
    ReprojectionUnavailable,     // PROJ cannot be loaded (or the build has none)
    TargetCrsUnknown,            // a target CRS PROJ does not know
    TargetCrsNotSupported,       // neither projected nor 2D geographic, or without GeoKeys here
    SourceCrsNotReprojectable,   // an input CRS (or georeferencing) this program cannot hand to PROJ
    TargetGridInvalid,           // an extent or resolution that makes no grid, or no footprint
    FootprintAcrossAntimeridian, // a geographic footprint across ±180°: the extent must be given
    ResamplingNotForQuality,     // bilinear or cubic for the quality rule
};

} // namespace pardovex
