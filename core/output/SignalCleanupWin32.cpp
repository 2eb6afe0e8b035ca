#include "output/SignalCleanup.h"

#include "output/PendingOutput.h"

#include <windows.h>

#include <mutex>

namespace {

// Runs on a thread of its own that the system starts for the event, so it may take locks.
// Returning FALSE lets the system's handling end the process, as it would have.
BOOL WINAPI RemoveThenEnd(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        PendingOutput::AbandonAll();
        return FALSE;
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
