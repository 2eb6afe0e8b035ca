// A GeoTIFF (or plain TIFF) as the job's input.
#pragma once

#include "TiffHandle.h"
#include "input/ImageParameters.h"
#include "input/InputRaster.h"
#include "input/RowReader.h"

#include <memory>
#include <string>

namespace pardovex {

class TiffInput : public InputRaster {
public:
    // Opens path and checks all that can be checked before the output exists: a TIFF, keys the
    // GeoTIFF library takes and georeferencing it can copy whole, one 16-bit integer sample per
    // pixel, and every strip or tile in the file.
    static OpenedInput Open(const std::filesystem::path& path);

    std::uint32_t Width() const override { return m_image.width; }
    std::uint32_t Height() const override { return m_image.height; }
    std::string RuleText() const override { return m_path; }
    OutputLayout Layout() const override;
    bool WriteGeoreferencing(TIFF* output) override;
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) override;
    ConvertStatus ReadFailure() const override { return m_readFailure; }
    bool UnsignedSamples() const override { return m_image.sampleFormat != SAMPLEFORMAT_INT; }
    // GDAL's nodata tag, where it holds a whole number the samples can hold.
    std::optional<std::int16_t> FillSample() const override;
    TIFF* Tiff() override { return m_tiff.get(); }

private:
    TiffInput(TiffPtr tiff, std::string path);

    TiffPtr m_tiff;
    std::string m_path;
    ImageParameters m_image;
    std::unique_ptr<RowReader> m_reader; // set up on the first read: the pipeline may need none
    ConvertStatus m_readFailure = ConvertStatus::ReadFailed;
};

} // namespace pardovex
