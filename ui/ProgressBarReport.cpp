/*
 * Sends progress to the bar as window messages; the stop request comes from the platform backend.
 */
#include "ProgressBarReport.h"

#include "PlatformBackend.h"

#include <climits>

void CProgressBarReport::Begin(std::uint32_t rows)
{
    m_bar.SendMessage(PBM_SETSTEP, 1);
    // PBM_SETRANGE holds 16-bit limits, so 65536 rows take PBM_SETRANGE32, whose limits are
    // signed.
    if (rows <= 0xFFFF)
        m_bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, rows));
    else
        m_bar.SendMessage(PBM_SETRANGE32, 0, static_cast<LPARAM>(rows > INT_MAX ? INT_MAX : rows));
}

void CProgressBarReport::Row()
{
    m_bar.SendMessage(PBM_STEPIT);
}

void CProgressBarReport::End()
{
    m_bar.SendMessage(PBM_SETPOS, 0);
}

bool CProgressBarReport::StopRequested()
{
    return GetPlatformBackend().CloseRequestedWhileBusy();
}
