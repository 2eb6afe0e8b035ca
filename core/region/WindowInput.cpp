/*
 * Serves a window of another input by translating its row numbers and copying out the wanted
 * columns. Full-width windows are read straight into the caller's buffer; narrower ones pass
 * through m_rows, which grows when needed and is reused by later calls.
 */
#include "region/WindowInput.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pardovex {

namespace {

// Rows of the input below read at once where columns are cut: about a megabyte of samples,
// and at least one row.
std::uint32_t BlockRows(std::uint32_t width)
{
    // Rounded down: 10000 columns give 52 rows, and more than 524288 columns give 0, which the
    // outer max raises to 1.
    return std::max<std::uint32_t>(1, (std::uint32_t{1} << 19) / std::max<std::uint32_t>(width, 1));
}

} // namespace

WindowInput::WindowInput(std::unique_ptr<InputRaster>&& below, const PixelWindow& window)
    : m_below(std::move(below)), m_window(window)
{}

bool WindowInput::WriteGeoreferencing(TIFF* output)
{
    // The order matters: the input below writes tags for its own origin, and the move reads them
    // back from output.
    return m_below->WriteGeoreferencing(output) && MoveGeoreferencing(output, m_window);
}

bool WindowInput::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    const std::uint32_t belowWidth = m_below->Width();
    const std::uint32_t top = m_window.row + firstRow;
    if (count == 0 || (m_window.column == 0 && m_window.width == belowWidth))
        return m_below->ReadRows(top, count, out);
    const std::uint32_t block = std::min(count, BlockRows(belowWidth));
    if (m_rowsSize < std::size_t{block} * belowWidth) {
        m_rowsSize = std::size_t{block} * belowWidth;
        m_rows.reset(new (std::nothrow) std::int16_t[m_rowsSize]);
        if (!m_rows) {
            // A size of 0 makes the next call allocate again instead of using a null buffer, and
            // the flag lets ReadFailure name the cause.
            m_rowsSize = 0;
            m_outOfMemory = true;
            return false;
        }
    }
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t rows = std::min(block, count - done);
        if (!m_below->ReadRows(top + done, rows, m_rows.get()))
            return false;
        for (std::uint32_t r = 0; r < rows; ++r)
            std::memcpy(out + std::size_t{done + r} * m_window.width,
                        m_rows.get() + std::size_t{r} * belowWidth + m_window.column, std::size_t{m_window.width} * 2);
        done += rows;
    }
    return true;
}

} // namespace pardovex
