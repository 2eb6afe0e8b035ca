#include "files/SignalCleanup.h"

#include "files/PendingOutput.h"

#include <windows.h>

#include <mutex>

namespace {

// Runs on a thread of its own that the system starts for the event, so it may take locks.
// The process then ends as Ctrl+C ends a console program, with STATUS_CONTROL_C_EXIT: never
// with a status that a script could take for success.
BOOL WINAPI RemoveThenEnd(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        PendingOutput::AbandonAll();
        ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    default:
        return FALSE;
    }
}

} // namespace

void RemoveTemporaryFilesOnSignals()
{
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(RemoveThenEnd, TRUE); });
}
