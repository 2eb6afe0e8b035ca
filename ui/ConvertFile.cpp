#include "ConvertFile.h"

#include "MessageBox.h"
#include "ProgressBarReport.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"
#include "pardovex/OutputName.h"
#include "pardovex/Utf8Paths.h"

using pardovex::PathFromUtf8;
using pardovex::Utf8Path;

void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress, const CString& field)
{
    CProgressBarReport bar(progress);
    pardovex::ConvertOptions options;
    options.chooseRule = pardovex::ChooseMappingRule;
    options.progress = &bar;
    options.field = field.Str();
    // The paths are UTF-8 text, as the file names' own bytes or as the system gave them; the
    // output gains ".tif" unless its name already has those letters.
    const std::filesystem::path output = pardovex::CompleteOutputPath(PathFromUtf8(outputPath.Str()));
    pardovex::ConvertResult result = pardovex::Convert(PathFromUtf8(inputPath.Str()), output, options);
    if (!result.output.empty())
        outputPath = Utf8Path(result.output);
    // A job stopped because the user closes the dialog needs no message: the dialog ends.
    if (!result.Ok() && result.status != pardovex::ConvertStatus::Stopped)
        AfxMessageBox(pardovex::ResultMessage(result).c_str());
}
