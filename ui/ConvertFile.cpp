#include "ConvertFile.h"

#include "Conversion.h"
#include "MessageBox.h"
#include "ProgressBarReport.h"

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
