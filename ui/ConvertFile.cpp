#include "ConvertFile.h"

#include "Backend.h"
#include "MessageBox.h"

#include <climits>

void CProgressBarReport::Begin(std::uint32_t rows)
{
    m_bar.SendMessage(PBM_SETSTEP, 1);
    if (rows <= 0xFFFF)
        m_bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, rows));
    else
        m_bar.SendMessage(PBM_SETRANGE32, 0, static_cast<LPARAM>(rows > INT_MAX ? INT_MAX : rows));
}

void CProgressBarReport::Row()
{
    m_bar.SendMessage(PBM_STEPIT);
}

void CProgressBarReport::End()
{
    m_bar.SendMessage(PBM_SETPOS, 0);
}

bool CProgressBarReport::StopRequested()
{
    return GetPlatformBackend().CloseRequestedWhileBusy();
}

void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress, const CString& field)
{
    CProgressBarReport bar(progress);
    ConvertOptions options;
    options.progress = &bar;
    options.field = field.Str();
    // The paths are UTF-8 text, as the file names' own bytes or as the system gave them.
    ConvertResult result = Convert(PathFromUtf8(inputPath.Str()), PathFromUtf8(outputPath.Str()), options);
    if (!result.output.empty())
        outputPath = Utf8Path(result.output);
    // A job stopped because the user closes the dialog needs no message: the dialog ends.
    if (!result.Ok() && result.status != ConvertStatus::Stopped)
        AfxMessageBox(ResultMessage(result).c_str());
}
