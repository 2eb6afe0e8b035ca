#include "input/ImageParameters.h"

namespace pardovex {

ImageParameters ReadImageParameters(TIFF* input)
{
    ImageParameters image;
    TIFFGetField(input, TIFFTAG_COMPRESSION, &image.compression);
    TIFFGetField(input, TIFFTAG_IMAGEWIDTH, &image.width);
    TIFFGetField(input, TIFFTAG_IMAGELENGTH, &image.height);
    TIFFGetField(input, TIFFTAG_SAMPLESPERPIXEL, &image.samplesPerPixel);
    TIFFGetField(input, TIFFTAG_BITSPERSAMPLE, &image.bitsPerSample);
    // Tiled images have no rows per strip of their own: the output then takes the
    // library's default strip size.
    if (!TIFFIsTiled(input))
        image.hasRowsPerStrip =
            TIFFGetField(input, TIFFTAG_ROWSPERSTRIP, &image.rowsPerStrip) && image.rowsPerStrip > 0;
    TIFFGetField(input, TIFFTAG_PHOTOMETRIC, &image.photometric);
    TIFFGetField(input, TIFFTAG_SAMPLEFORMAT, &image.sampleFormat);
    return image;
}

} // namespace pardovex
