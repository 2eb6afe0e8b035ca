// One 16-bit field of an HDF-EOS2 granule as the job's input: the grid's size and
// georeferencing, the rows from the field reader's reader process, and an uncompressed
// output in the library's default strips, as a GIS user's usual tools write it.
#pragma once

#include "input/InputRaster.h"
#include "pardovex/ConvertOptions.h"

#include <memory>
#include <string>

class FieldReaderProxy;

namespace pardovex {

class HdfFieldInput : public InputRaster {
public:
    // Opens the field options.field names (the first convertible one when it is empty) and
    // checks it: a field, 16-bit, on a grid whose projection a GeoTIFF here can state.
    static OpenedInput Open(const std::filesystem::path& path, const ConvertOptions& options);
    // The same for a quality field, which may also be of 8 bits: its samples come widened
    // to 16 (an int8 field's by its sign, so that its fill -1 reads as -1).
    static OpenedInput OpenQualityField(const std::filesystem::path& path, const ConvertOptions& options);
    ~HdfFieldInput() override;

    std::uint32_t Width() const override;
    std::uint32_t Height() const override;
    // The granule's path and the field's name, as a subdataset's name carries them.
    std::string RuleText() const override { return m_path + ":" + m_fieldName; }
    OutputLayout Layout() const override;
    bool WriteGeoreferencing(TIFF* output) override;
    bool UnsignedSamples() const override;
    std::optional<std::int16_t> FillSample() const override;
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) override;
    // Stopped when a stop asked for while the helper was silent gave up the read.
    ConvertStatus ReadFailure() const override;

private:
    static OpenedInput Open(const std::filesystem::path& path, const ConvertOptions& options, bool quality);
    HdfFieldInput(std::unique_ptr<FieldReaderProxy> reader, std::string path, const ConvertOptions& options);

    std::unique_ptr<FieldReaderProxy> m_reader;
    std::string m_path;
    std::string m_fieldName;
    MappingRule m_rule;
    bool m_bitField; // the output holds bits, not the rule's values: no nodata of the rule's
};

// True when the file begins with HDF4's signature: the job then reads it as a granule.
// Only a regular file is looked at, so that a FIFO cannot block the job here.
bool IsHdfFile(const std::filesystem::path& path);

} // namespace pardovex
