// Everything the dialog program is written against, in one include.
#pragma once

#include "CString.h"
#include "DataExchange.h"
#include "Dialog.h"
#include "FileDialog.h"
#include "Icon.h"
#include "ListBox.h"
#include "Menu.h"
#include "MessageBox.h"
#include "MessageMap.h"
#include "PaintDC.h"
#include "ProgressCtrl.h"
#include "Rect.h"
#include "WaitCursor.h"
#include "WinApp.h"
#include "WinTypes.h"
#include "Wnd.h"
