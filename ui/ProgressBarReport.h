#pragma once

#include "ProgressCtrl.h"
#include "pardovex/ConversionProgress.h"

#include <cstdint>

// The dialog's progress bar as the job's progress: the step and range when the rows are
// announced, one step per row, back to 0 at the end; the user closing the dialog stops it.
class CProgressBarReport : public pardovex::ConversionProgress {
public:
    explicit CProgressBarReport(CProgressCtrl& bar) : m_bar(bar) {}

    void Begin(std::uint32_t rows) override;
    void Row() override;
    void End() override;
    // Closing the dialog during the job stops it.
    bool StopRequested() override;

private:
    CProgressCtrl& m_bar;
};
