/*
 * Finds dialogs, strings and icons by number in the linked resource module, using one linear
 * search for all three tables. An unknown number gives a null pointer.
 */
#include "Resources.h"

namespace {

template <typename Resource> const Resource* FindById(const Resource* resources, std::size_t count, int id)
{
    // The first match wins if an id occurs twice, and a count of 0 never touches the pointer.
    for (std::size_t i = 0; i < count; ++i)
        if (resources[i].id == id)
            return &resources[i];
    return nullptr;
}

} // namespace

const DialogTemplate* FindDialogTemplate(int id)
{
    const ResourceModule& module = GetResourceModule();
    return FindById(module.dialogs, module.dialogCount, id);
}

const StringResource* FindStringResource(int id)
{
    const ResourceModule& module = GetResourceModule();
    return FindById(module.strings, module.stringCount, id);
}

const IconResource* FindIconResource(int id)
{
    const ResourceModule& module = GetResourceModule();
    return FindById(module.icons, module.iconCount, id);
}

BOOL LoadResourceString(UINT id, CString& text)
{
    const StringResource* resource = FindStringResource(static_cast<int>(id));
    if (!resource) {
        text.Empty();
        return FALSE;
    }
    text = resource->text;
    // A resource that exists but holds no text also returns FALSE.
    return !text.IsEmpty();
}
