#include "ConvertFile.h"

#include "MessageBox.h"

#include <climits>

namespace {

// The dialog's progress bar as the job's progress: the step and range when the rows are
// announced, one step per row, back to 0 at the end.
class ProgressBar : public ConversionProgress {
public:
    explicit ProgressBar(CProgressCtrl& bar) : m_bar(bar) {}

    void Begin(std::uint32_t rows) override
    {
        m_bar.SendMessage(PBM_SETSTEP, 1);
        if (rows <= 0xFFFF)
            m_bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, rows));
        else
            m_bar.SendMessage(PBM_SETRANGE32, 0, static_cast<LPARAM>(rows > INT_MAX ? INT_MAX : rows));
    }
    void Row() override { m_bar.SendMessage(PBM_STEPIT); }
    void End() override { m_bar.SendMessage(PBM_SETPOS, 0); }

private:
    CProgressCtrl& m_bar;
};

} // namespace

ConvertStatus RunConversion(const CString& inputPath, CString& outputPath, CProgressCtrl& progress,
                            const ConvertOptions& options)
{
    ProgressBar bar(progress);
    return RunConversion(inputPath, outputPath, bar, options);
}

void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress)
{
    ConvertStatus status = RunConversion(inputPath, outputPath, progress);
    if (status != ConvertStatus::Ok)
        AfxMessageBox(StatusMessage(status));
}
