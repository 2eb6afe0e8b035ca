// The job driven as the dialog drives it: the dialog's bar as its progress, and the stored
// output path extended where the job completed it.
#pragma once

#include "ConvertFile.h"
#include "ProgressBarReport.h"

#include <string>

inline ConvertStatus ConvertThroughBar(const std::string& input, CString& output, CProgressCtrl& bar,
                                       ConvertOptions options = {})
{
    CProgressBarReport report(bar);
    options.progress = &report;
    ConvertResult result = Convert(input, output.Str(), options);
    if (!result.output.empty())
        output = result.output.native();
    return result.status;
}
