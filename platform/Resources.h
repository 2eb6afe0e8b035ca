// The program's resources (ResourceFormat.h) looked up by number, as the resource script
// defines them, in the module the resource compiler left.
#pragma once

#include "CString.h"
#include "ResourceFormat.h"
#include "WinTypes.h"

// The module the build linked into the executable; the resource compiler's output defines it.
const ResourceModule& GetResourceModule();

const DialogTemplate* FindDialogTemplate(int id);
const StringResource* FindStringResource(int id);
const IconResource* FindIconResource(int id);

// Replaces text with string resource id; false (and text empty) when there is none.
BOOL LoadResourceString(UINT id, CString& text);
