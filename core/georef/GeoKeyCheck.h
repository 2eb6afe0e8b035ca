// Whether the input's georeferencing can be carried into the output whole, checked on the
// input's own tags before anything is written. The GeoTIFF library's writer trusts the key
// set its reader accepted: it sorts at most 100 keys into a fixed array, writes the key
// directory in place over its values, and keeps offsets in 16 bits, so a crafted set would
// reach past its buffers or come out changed. The TIFF library drops tags of more than
// 65,535 values with no more than a warning.
#pragma once

#include <tiffio.h>

namespace pardovex {

// False when the GeoKey directory, its parameters or a model tag could not be copied
// exactly; the input must come from XTIFFOpen.
bool CanCopyGeoreferencing(TIFF* input);

} // namespace pardovex
