// The dialog's side of the conversion job: its progress bar and its message box.
#pragma once

#include "CString.h"
#include "ProgressCtrl.h"

// The dialog's "Converter" command: the job with the dialog's paths and bar, a message box on
// failure, and the stored output path extended where the job completed it. field chooses a
// granule's field; empty, its first convertible one.
void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress,
                 const CString& field = CString());
