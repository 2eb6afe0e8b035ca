// A path as the user types it into a path box, made into the path the program works with.
#pragma once

#include "CString.h"

// "~" and "~/..." stand for the home folder, "~user" and "~user/..." for that user's, as in
// a shell and in the file choosers; a "~" anywhere else, or of a user unknown here, is an
// ordinary letter. Nothing else of the text changes.
CString ExpandHomeFolder(const CString& typed);
