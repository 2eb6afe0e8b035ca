// A window of whole pixels of another input (one file, or several merged): the rows it
// needs read from below, the columns cut, and the georeferencing moved to the window's
// origin. The pixels are the input's own: nothing is resampled.
#pragma once

#include "input/InputRaster.h"
#include "region/Lattice.h"

#include <memory>

namespace pardovex {

class WindowInput : public InputRaster {
public:
    // Takes below only once made, so that a failed allocation leaves it with the caller.
    WindowInput(std::unique_ptr<InputRaster>&& below, const PixelWindow& window);

    std::uint32_t Width() const override { return m_window.width; }
    std::uint32_t Height() const override { return m_window.height; }
    std::string RuleText() const override { return m_below->RuleText(); }
    OutputLayout Layout() const override { return m_below->Layout(); }
    bool WriteGeoreferencing(TIFF* output) override;
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) override;
    ConvertStatus ReadFailure() const override
    {
        return m_outOfMemory ? ConvertStatus::OutOfMemory : m_below->ReadFailure();
    }
    bool UnsignedSamples() const override { return m_below->UnsignedSamples(); }
    std::optional<std::int16_t> FillSample() const override { return m_below->FillSample(); }
    SampleDescription Describe() const override { return m_below->Describe(); }

private:
    std::unique_ptr<InputRaster> m_below;
    PixelWindow m_window;
    std::unique_ptr<std::int16_t[]> m_rows; // whole rows of the input below, a block at a time
    std::size_t m_rowsSize = 0;
    bool m_outOfMemory = false;
};

} // namespace pardovex
