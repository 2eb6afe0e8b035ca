// The root of everything that receives commands, and the tables of handlers it searches.
#pragma once

#include "WinTypes.h"

class CCmdTarget;

using MessageHandler = void (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT& result);

struct MessageMapEntry {
    UINT message; // WM_COMMAND for commands and control notifications
    UINT code;    // the notification code of a WM_COMMAND entry
    UINT id;      // the command or control id of a WM_COMMAND entry
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* (*baseMap)();
    const MessageMapEntry* entries; // ends with an entry whose handler is nullptr
};

// The root of everything that receives commands: windows and the application.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the handler of command id with notification code from this object's maps;
    // false when no map names it.
    virtual BOOL OnCmdMsg(UINT id, int code);

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }

    // The entry for a window message (not WM_COMMAND) anywhere in the chain of maps.
    const MessageMapEntry* FindMessageEntry(UINT message) const;
};
