// Carries the input's georeferencing into the output: the model tags value for value, and
// the GeoKey directory written anew by the GeoTIFF library from the input's key set.
#pragma once

#include <tiffio.h>

typedef struct gtiff GTIF;

namespace pardovex {

// GTIFNew, with the library's reports written to the standard error stream a whole line at
// a time, so that jobs on several threads cannot break each other's lines.
GTIF* NewKeySet(TIFF* tiff);

// True when the handle's GeoKey directory tag is there but holds no value (libtiff's "Null
// count for GeoKeyDirectory"): the GeoTIFF library's reader would take its header from
// memory it never wrote. Such a directory carries no key, and is read as none.
bool HasEmptyKeyDirectory(TIFF* tiff);

// Whether the GeoTIFF library makes a key set from the handle's tags (the set is released at once).
bool CanMakeKeySet(TIFF* tiff);

// An input whose key directory is empty (HasEmptyKeyDirectory) gives the output the
// directory of an input without keys, 1, 1, 0, 0, beside its model tags.
// Both handles must come from XTIFFOpen (so that the GeoTIFF tags are known) and the output
// must not have written its directory yet. Reports nothing: an input whose keys cannot be
// read, or whose georeferencing the libraries would not carry whole (CanCopyGeoreferencing),
// was refused before this is called.
void CopyGeoreferencing(TIFF* input, TIFF* output);

} // namespace pardovex
