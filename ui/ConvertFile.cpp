#include "ConvertFile.h"

#include "MessageBox.h"
#include "ProgressBarReport.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"
#include "pardovex/OutputName.h"
#include "pardovex/Utf8Paths.h"

using pardovex::PathFromUtf8;
using pardovex::Utf8Path;

pardovex::ConvertOptions DialogConvertOptions(const CString& field, const CString& mask)
{
    pardovex::ConvertOptions options;
    options.chooseRule = pardovex::ChooseMappingRule;
    options.field = field.Str();
    options.quality.mask = mask.Str();
    return options;
}

void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress, const CString& field)
{
    ConvertFile(std::vector<CString>{inputPath}, outputPath, progress, field, CString());
}

void ConvertFile(const std::vector<CString>& inputPaths, CString& outputPath, CProgressCtrl& progress,
                 const CString& field, const CString& mask)
{
    CProgressBarReport bar(progress);
    pardovex::ConvertOptions options = DialogConvertOptions(field, mask);
    options.progress = &bar;
    // The paths are UTF-8 text, as the file names' own bytes or as the system gave them; the
    // output gains ".tif" unless its name already has those letters.
    const std::filesystem::path output = pardovex::CompleteOutputPath(PathFromUtf8(outputPath.Str()));
    pardovex::ConvertResult result;
    if (inputPaths.size() == 1) {
        result = pardovex::Convert(PathFromUtf8(inputPaths.front().Str()), output, options);
    } else {
        std::vector<std::filesystem::path> inputs;
        for (const CString& input : inputPaths)
            inputs.push_back(PathFromUtf8(input.Str()));
        result = pardovex::Convert(inputs, output, options);
    }
    if (!result.output.empty())
        outputPath = Utf8Path(result.output);
    // A job stopped because the user closes the dialog needs no message: the dialog ends.
    if (!result.Ok() && result.status != pardovex::ConvertStatus::Stopped)
        AfxMessageBox(pardovex::ResultMessage(result).c_str());
}
