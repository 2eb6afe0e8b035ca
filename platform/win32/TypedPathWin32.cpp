#include "TypedPath.h"

// Windows has no "~" for the home folder: a typed path is the path.
CString ExpandHomeFolder(const CString& typed)
{
    return typed;
}
