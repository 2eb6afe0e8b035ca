// The dialog's side of the conversion job: its progress bar and its message box.
#pragma once

#include "CString.h"
#include "Conversion.h"
#include "ProgressCtrl.h"

// The dialog's progress bar as the job's progress: the step and range when the rows are
// announced, one step per row, back to 0 at the end; the user closing the dialog stops it.
class CProgressBarReport : public ConversionProgress {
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

// The dialog's "Converter" command: the job with the dialog's paths and bar, a message box on
// failure, and the stored output path extended where the job completed it. field chooses a
// granule's field; empty, its first convertible one.
void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress,
                 const CString& field = CString());
