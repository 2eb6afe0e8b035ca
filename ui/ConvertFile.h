// The dialog's side of the conversion job: its progress bar and its message box.
#pragma once

#include "CString.h"
#include "ProgressCtrl.h"
#include "pardovex/ConvertOptions.h"

#include <vector>

// The dialog's "Converter" command: the job with the dialog's paths and bar, a message box on
// failure, and the stored output path extended where the job completed it. field chooses a
// granule's field; empty, its first convertible one.
void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress,
                 const CString& field = CString());
// The same with several inputs merged into one output (one input is the call above), and the
// quality mask for an index field: preset text as the job takes it, empty for none.
void ConvertFile(const std::vector<CString>& inputPaths, CString& outputPath, CProgressCtrl& progress,
                 const CString& field, const CString& mask);

// The options the dialog's job runs with: the letter test, the field and the mask.
pardovex::ConvertOptions DialogConvertOptions(const CString& field, const CString& mask);
