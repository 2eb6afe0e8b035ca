// Message maps: each class's table of the messages and commands it handles, searched from
// the most derived class to its bases, and the window messages and command ids they name.
#pragma once

#include "WinTypes.h"

constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;

// Notification codes that controls send with WM_COMMAND; a plain command has code 0.
constexpr UINT CN_COMMAND = 0;
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

// System-menu commands.
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_CLOSE = 0xF060;

constexpr UINT ICON_SMALL = 0;
constexpr UINT ICON_BIG = 1;

constexpr UINT ID_HELP = 0xE146;
constexpr DWORD HID_BASE_RESOURCE = 0x00020000;
constexpr UINT HELP_CONTEXT = 0x0001;

#define afx_msg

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

// clang-format off
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const MessageMap* GetThisMessageMap();                                                                      \
    const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const MessageMap* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                                              \
            {0, 0, 0, nullptr}                                                                                         \
        };                                                                                                             \
        static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};                                     \
        return &map;                                                                                                   \
    }

#define ON_COMMAND(id, memberFunction)                                                                                 \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id),                                                                    \
     [](CCmdTarget* target, WPARAM, LPARAM, LRESULT&) { (static_cast<ThisClass*>(target)->*(memberFunction))(); }},

#define ON_CONTROL(code, id, memberFunction)                                                                           \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                                                       \
     [](CCmdTarget* target, WPARAM, LPARAM, LRESULT&) { (static_cast<ThisClass*>(target)->*(memberFunction))(); }},

#define ON_BN_CLICKED(id, memberFunction) ON_CONTROL(BN_CLICKED, id, memberFunction)
#define ON_EN_CHANGE(id, memberFunction) ON_CONTROL(EN_CHANGE, id, memberFunction)
#define ON_LBN_SELCHANGE(id, memberFunction) ON_CONTROL(LBN_SELCHANGE, id, memberFunction)
#define ON_LBN_DBLCLK(id, memberFunction) ON_CONTROL(LBN_DBLCLK, id, memberFunction)

#define ON_WM_SYSCOMMAND()                                                                                             \
    {WM_SYSCOMMAND, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT&) {                             \
         static_cast<ThisClass*>(target)->OnSysCommand(static_cast<UINT>(wParam), lParam);                             \
     }},

#define ON_WM_PAINT()                                                                                                  \
    {WM_PAINT, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM, LRESULT&) { static_cast<ThisClass*>(target)->OnPaint(); }},

#define ON_WM_QUERYDRAGICON()                                                                                          \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM, LRESULT& result) {                                 \
         result = reinterpret_cast<LRESULT>(static_cast<ThisClass*>(target)->OnQueryDragIcon());                       \
     }},
// clang-format on
