#include "quality/MaskedInput.h"

#include "Reserve.h"

#include <algorithm>

namespace pardovex {

namespace {

constexpr std::uint32_t kInterleavedSamples = 32 * 1024;

} // namespace

MaskedInput::MaskedInput(std::unique_ptr<InputRaster> values, std::unique_ptr<InputRaster> quality, QualityTest test,
                         std::int16_t fill)
    : m_values(std::move(values)), m_quality(std::move(quality)), m_test(std::move(test)), m_fill(fill)
{
    if (std::optional<std::int16_t> qualityFill = m_quality->FillSample())
        m_qualityFill = static_cast<std::uint16_t>(*qualityFill);
    // The fill of the fields the presets name is never kept, whatever its bits say (65535 of
    // VI Quality has a usefulness of 15). A raw preset reads bits only: a product's quality
    // fill may be a value of its own (MOD11's QC fill, 0, is "good quality").
    if (m_qualityFill && m_test.kind != QualityKind::AnyBits)
        m_test.keep->reset(*m_qualityFill);
    // A byte a sample, read without the bit's shift and mask in the loop over the pixels.
    for (std::uint32_t q = 0; q < m_keep.size(); ++q)
        m_keep[q] = m_test.keep->test(q);
}

bool MaskedInput::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    const std::size_t samples = std::size_t{count} * Width();
    if (!Reserve(m_qualityRows, samples)) {
        m_failure = ConvertStatus::OutOfMemory;
        return false;
    }
    // A few rows of each in turn: a granule's fields come from a reader process each, which
    // decodes its next rows only once the job has taken those it sent, so that reading one
    // field's block whole would leave the other's reader waiting all that time.
    const std::uint32_t width = Width();
    const std::uint32_t step = count == 0 ? 0 : std::max<std::uint32_t>(1, kInterleavedSamples / std::max(1u, width));
    std::uint32_t done = 0;
    do {
        const std::uint32_t rows = std::min(step, count - done);
        const std::size_t at = std::size_t{done} * width;
        if (!m_values->ReadRows(firstRow + done, rows, out + at)) {
            m_failure = m_values->ReadFailure();
            return false;
        }
        if (!m_quality->ReadRows(firstRow + done, rows, m_qualityRows.data() + at)) {
            m_failure = m_quality->ReadFailure();
            return false;
        }
        done += rows;
    } while (done < count);
    const std::uint8_t* keep = m_keep.data();
    const std::int16_t* quality = m_qualityRows.data();
    const std::int16_t fill = m_fill;
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = keep[static_cast<std::uint16_t>(quality[i])] ? out[i] : fill;
    return true;
}

} // namespace pardovex
