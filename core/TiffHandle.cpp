/*
 * Sets an image's baseline tags through libtiff, in one chain that stops at the first refusal.
 */
#include "TiffHandle.h"

namespace pardovex {

bool SetBaselineTags(TIFF* tiff, const BaselineTags& tags)
{
    // On false, the tags set before the refused one remain on the handle. An empty sampleFormat
    // counts as success and sets nothing.
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, tags.width) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, tags.length) &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, tags.bitsPerSample) &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, tags.samplesPerPixel) &&
           (!tags.sampleFormat || TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, *tags.sampleFormat)) &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, tags.photometric) &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, tags.compression);
}

} // namespace pardovex
