// The dialog's side of the conversion job: its progress bar and its message box.
#pragma once

#include "Conversion.h"
#include "ProgressCtrl.h"

// The job with the dialog's progress bar: the range set once the output is attempted, one
// step per row, and the bar back at 0 at the end.
ConvertStatus RunConversion(const CString& inputPath, CString& outputPath, CProgressCtrl& progress,
                            const ConvertOptions& options = {});

// The dialog's "Converter" command: the job above, with a message box on failure.
void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress);
