/*
 * Looks up handlers in an object's chain of message maps, starting at its own class and following
 * baseMap towards the root. The first match wins, so a derived class's entry hides its base's.
 * Commands are matched and run here, while for other window messages the entry is just returned to
 * the caller.
 */
#include "CmdTarget.h"
#include "WindowMessages.h"

namespace {

const MessageMapEntry kNoEntries[] = {{0, 0, 0, nullptr}};

} // namespace

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    // The null baseMap is what ends each walk up the chain.
    static const MessageMap map = {nullptr, kNoEntries};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code)
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->baseMap ? map->baseMap() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
            if (entry->message == WM_COMMAND && entry->code == static_cast<UINT>(code) && entry->id == id) {
                // The handler's result is dropped: callers learn only whether a handler ran.
                LRESULT ignored = 0;
                entry->handler(this, 0, 0, ignored);
                return TRUE;
            }
        }
    }
    return FALSE;
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message) const
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->baseMap ? map->baseMap() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->handler; ++entry) {
            // WM_COMMAND entries are skipped because the message alone does not identify them;
            // OnCmdMsg also compares code and id.
            if (entry->message == message && message != WM_COMMAND)
                return entry;
        }
    }
    return nullptr;
}
