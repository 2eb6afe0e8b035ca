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
    // Quality applied:
    QualityMaskInvalid,     // a preset not known, or malformed
    QualityFieldNotFound,   // no quality field the presets speak of, or a GeoTIFF input without a quality file
    QualityLatticeMismatch, // a quality field or file of another size or pixel grid
    QualityFieldUnsuitable, // a quality field of a type the presets cannot read (VI Quality bits in 8 bits)
    NoFillForMask,          // an input without a fill sample for the masked pixels (other than an index)
    BitRangeInvalid,        // bits beyond 15, LO above HI, or more than 8 of them
};

} // namespace pardovex
