// The application title: the running executable's file name without folder and extension.
#pragma once

#include "CString.h"

CString AfxGetAppTitle();

// The running executable's full path.
CString AfxGetExecutablePath();
