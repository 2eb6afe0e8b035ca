// The job driven as the dialog drives it: the dialog's bar as its progress, the rule by the
// letter test, and the stored output path extended with ".tif" where the dialog completes it.
#pragma once

#include "ConvertFile.h"
#include "ProgressBarReport.h"
#include "pardovex/Conversion.h"
#include "pardovex/OutputName.h"

#include <string>

inline pardovex::ConvertStatus ConvertThroughBar(const std::string& input, CString& output, CProgressCtrl& bar)
{
    CProgressBarReport report(bar);
    pardovex::ConvertOptions options;
    options.chooseRule = pardovex::ChooseMappingRule;
    options.progress = &report;
    pardovex::ConvertResult result = pardovex::Convert(input, pardovex::CompleteOutputPath(output.Str()), options);
    if (!result.output.empty())
        output = result.output.native();
    return result.status;
}
