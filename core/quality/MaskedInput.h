// An input masked by a quality field of the same lattice: each row of the values is read with
// the same row of the quality field, and the pixels whose quality sample the test does not
// keep, or that is the quality field's fill, take the values' fill sample.
#pragma once

#include "input/InputRaster.h"
#include "quality/QualityMask.h"

#include <memory>
#include <vector>

namespace pardovex {

class MaskedInput : public InputRaster {
public:
    // values and quality have the same width and height; fill is what masked pixels take.
    MaskedInput(std::unique_ptr<InputRaster> values, std::unique_ptr<InputRaster> quality, QualityTest test,
                std::int16_t fill);

    std::uint32_t Width() const override { return m_values->Width(); }
    std::uint32_t Height() const override { return m_values->Height(); }
    std::string RuleText() const override { return m_values->RuleText(); }
    OutputLayout Layout() const override { return m_values->Layout(); }
    bool WriteGeoreferencing(TIFF* output) override { return m_values->WriteGeoreferencing(output); }
    bool UnsignedSamples() const override { return m_values->UnsignedSamples(); }
    std::optional<std::int16_t> FillSample() const override { return m_fill; }
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) override;
    ConvertStatus ReadFailure() const override { return m_failure; }

private:
    std::unique_ptr<InputRaster> m_values, m_quality;
    QualityTest m_test;
    std::int16_t m_fill;
    std::optional<std::uint16_t> m_qualityFill;
    std::vector<std::int16_t> m_qualityRows;
    ConvertStatus m_failure = ConvertStatus::ReadFailed;
};

} // namespace pardovex
