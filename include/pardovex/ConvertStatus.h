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
    // Several inputs merged into one (ConvertResult::file names the first that differs):
    MosaicNotGeoreferenced,  // no tie point and pixel size, nor a transformation without rotation
    MosaicCrsDiffers,        // GeoKeys other than the first input's (citations aside)
    MosaicPixelSizeDiffers,  // beyond 1e-9 of the first input's, relative
    MosaicNotAligned,        // an origin off the first input's lattice by more than 1e-4 pixel
    MosaicRuleDiffers,       // a mapping rule other than the first input's
    MosaicSampleTypeDiffers, // unsigned samples among signed ones, or the other way round
    MosaicFillDiffers,       // a fill sample other than the first input's, or none beside one
    MosaicTileNameMismatch,  // a MODIS tile name (hXXvYY) whose grid cell the file does not overlap
    // Quality applied:
    QualityMaskInvalid,     // a preset not known, or malformed
    QualityFieldNotFound,   // no quality field the presets speak of, or a GeoTIFF input without a quality file
    QualityLatticeMismatch, // a quality field or file of another size or pixel grid
    QualityFieldUnsuitable, // a quality field of a type the presets cannot read (VI Quality bits in 8 bits)
    NoFillForMask,          // an input without a fill sample for the masked pixels (other than an index)
    BitRangeInvalid,        // bits beyond 15, LO above HI, or more than 8 of them
    QualityFileUnsupported, // a quality GeoTIFF not of one 16-bit integer sample per pixel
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
