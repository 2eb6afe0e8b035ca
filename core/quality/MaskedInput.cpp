/*
 * Reads rows of values with the pixels a quality field rejects already replaced by the fill. The
 * constructor completes the table of kept samples, and each read looks up every pixel's quality
 * sample in it.
 */
#include "quality/MaskedInput.h"

#include "Reserve.h"

namespace pardovex {

MaskedInput::MaskedInput(std::unique_ptr<InputRaster> values, std::unique_ptr<InputRaster> quality, QualityTest test,
                         std::int16_t fill)
    : m_values(std::move(values)), m_quality(std::move(quality)), m_test(std::move(test)), m_fill(fill)
{
    // The table is indexed by the sample's unsigned 16 bits, so a fill of -1 clears entry 65535.
    if (std::optional<std::int16_t> qualityFill = m_quality->FillSample())
        m_qualityFill = static_cast<std::uint16_t>(*qualityFill);
    // The quality field's fill is never kept, whatever the presets say of its bits.
    if (m_qualityFill)
        m_test.keep->reset(*m_qualityFill);
}

bool MaskedInput::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    const std::size_t samples = std::size_t{count} * Width();
    if (!Reserve(m_qualityRows, samples)) {
        m_failure = ConvertStatus::OutOfMemory;
        return false;
    }
    // The values land in out first, so after a failed quality read they stand there unmasked.
    if (!m_values->ReadRows(firstRow, count, out)) {
        m_failure = m_values->ReadFailure();
        return false;
    }
    if (!m_quality->ReadRows(firstRow, count, m_qualityRows.data())) {
        m_failure = m_quality->ReadFailure();
        return false;
    }
    const std::bitset<65536>& keep = *m_test.keep;
    const std::int16_t* quality = m_qualityRows.data();
    for (std::size_t i = 0; i < samples; ++i)
        if (!keep[static_cast<std::uint16_t>(quality[i])])
            out[i] = m_fill;
    return true;
}

} // namespace pardovex
