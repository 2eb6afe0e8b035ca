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
    // Several inputs merged into one (ConvertResult::file names the first that differs):
    MosaicNotGeoreferenced,  // no tie point and pixel size, nor a transformation without rotation
    MosaicCrsDiffers,        // GeoKeys other than the first input's (citations aside)
    MosaicPixelSizeDiffers,  // beyond 1e-9 of the first input's, relative
    MosaicNotAligned,        // an origin off the first input's lattice by more than 1e-4 pixel
    MosaicRuleDiffers,       // a mapping rule other than the first input's
    MosaicSampleTypeDiffers, // unsigned samples among signed ones, or the other way round
    MosaicFillDiffers,       // a fill sample other than the first input's, or none beside one
    MosaicTileNameMismatch,  // a MODIS tile name (hXXvYY) whose grid cell the file does not overlap
};

} // namespace pardovex
