// Message maps: the macros that build each class's table of the messages and commands it
// handles, searched from the most derived class to its bases.
#pragma once

#include "CmdTarget.h"
#include "WindowMessages.h"

#define afx_msg

// clang-format off
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const MessageMap* GetThisMessageMap();                                                                      \
    const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

// Opens the body of GetThisMessageMap and leaves the entries array unfinished, so the handler
// macros must follow directly and END_MESSAGE_MAP must close it. The aliases carry the two class
// names to those macros, which do not take them as arguments. ThisClass is marked maybe_unused
// because a map without handlers, such as CWinApp's, does not name it.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const MessageMap* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const MessageMapEntry entries[] = {

// The closing all-zero entry with its null handler gives even a map without handlers one array
// element. The map stores the address of the base's GetThisMessageMap, not its result, so the
// base's table is fetched by a call. Both objects are static, so the returned pointer stays valid.
#define END_MESSAGE_MAP()                                                                                              \
            {0, 0, 0, nullptr}                                                                                         \
        };                                                                                                             \
        static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};                                     \
        return &map;                                                                                                   \
    }

// The cast down to ThisClass is valid only if the target really is an object of the class whose
// map holds the entry.
#define ON_COMMAND(id, memberFunction)                                                                                 \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id),                                                                    \
     [](CCmdTarget* target, WPARAM, LPARAM, LRESULT&) { (static_cast<ThisClass*>(target)->*(memberFunction))(); }},

// The entry carries the notification code as well as the id, so one list box can have separate
// handlers for LBN_SELCHANGE (1) and LBN_DBLCLK (2).
#define ON_CONTROL(code, id, memberFunction)                                                                           \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                                                       \
     [](CCmdTarget* target, WPARAM, LPARAM, LRESULT&) { (static_cast<ThisClass*>(target)->*(memberFunction))(); }},

// BN_CLICKED and CN_COMMAND are both 0, so this makes the same entry as ON_COMMAND, and
// CWnd::OnCommand does not hold clicks back during UpdateData.
#define ON_BN_CLICKED(id, memberFunction) ON_CONTROL(BN_CLICKED, id, memberFunction)
#define ON_EN_CHANGE(id, memberFunction) ON_CONTROL(EN_CHANGE, id, memberFunction)
#define ON_LBN_SELCHANGE(id, memberFunction) ON_CONTROL(LBN_SELCHANGE, id, memberFunction)
#define ON_LBN_DBLCLK(id, memberFunction) ON_CONTROL(LBN_DBLCLK, id, memberFunction)

// The handler must be called OnSysCommand. It gets wParam whole, including the low four bits that
// DefWindowProc masks off.
#define ON_WM_SYSCOMMAND()                                                                                             \
    {WM_SYSCOMMAND, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT&) {                             \
         static_cast<ThisClass*>(target)->OnSysCommand(static_cast<UINT>(wParam), lParam);                             \
     }},

#define ON_WM_PAINT()                                                                                                  \
    {WM_PAINT, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM, LRESULT&) { static_cast<ThisClass*>(target)->OnPaint(); }},

// Unlike the other entries, this one writes result: the icon handle travels back to the sender as
// an LRESULT.
#define ON_WM_QUERYDRAGICON()                                                                                          \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM, LRESULT& result) {                                 \
         result = reinterpret_cast<LRESULT>(static_cast<ThisClass*>(target)->OnQueryDragIcon());                       \
     }},
// clang-format on
