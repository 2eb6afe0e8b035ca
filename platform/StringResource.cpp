/*
 * Loads a string resource into the object; a missing or empty one leaves it empty and returns
 * FALSE.
 */
#include "CString.h"
#include "Resources.h"

BOOL CString::LoadString(UINT id)
{
    const StringResource* resource = FindStringResource(static_cast<int>(id));
    if (!resource) {
        Empty();
        return FALSE;
    }
    *this = resource->text;
    return !IsEmpty();
}
