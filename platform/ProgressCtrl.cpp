/*
 * Keeps a progress bar's range, position and step and changes them by message. An attached view is
 * told of each message before it is applied and shown the resulting state afterwards. New
 * positions pass through SetPosition, which limits them to the range.
 */
#include "ProgressCtrl.h"

LRESULT CProgressCtrl::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_view)
        m_view->OnProgressMessage(message, wParam, lParam);

    LRESULT result = 0;
    switch (message) {
    case PBM_SETRANGE:
        result = MAKELPARAM(static_cast<WORD>(m_lower), static_cast<WORD>(m_upper));
        // The 16-bit form carries unsigned values: 0..65535.
        m_lower = LOWORD(static_cast<std::uintptr_t>(lParam));
        m_upper = HIWORD(static_cast<std::uintptr_t>(lParam));
        // Fits the old position to the new range: 80 becomes 50 when the range shrinks to 0..50.
        SetPosition(m_position);
        break;
    case PBM_SETRANGE32:
        result = MAKELPARAM(static_cast<WORD>(m_lower), static_cast<WORD>(m_upper));
        m_lower = static_cast<int>(wParam);
        m_upper = static_cast<int>(lParam);
        SetPosition(m_position);
        break;
    case PBM_SETPOS:
        result = m_position;
        SetPosition(static_cast<int>(wParam));
        break;
    case PBM_SETSTEP:
        result = m_step;
        m_step = static_cast<int>(wParam);
        break;
    case PBM_STEPIT: {
        result = m_position;
        // The sum is formed in 64 bits so that it cannot overflow an int. With range 0..100,
        // position 95 and step 10, next is 105 and the bar restarts at 5.
        long long next = static_cast<long long>(m_position) + m_step;
        // Stepping past the end starts the bar over from the beginning.
        if (next > m_upper && m_upper > m_lower)
            next = m_lower + (next - m_upper);
        SetPosition(next);
        break;
    }
    default:
        // An unknown message changes nothing, so ShowProgress is skipped.
        return 0;
    }
    if (m_view)
        m_view->ShowProgress(m_lower, m_upper, m_position);
    return result;
}

void CProgressCtrl::SetPosition(long long position)
{
    if (position < m_lower)
        position = m_lower;
    if (position > m_upper)
        position = m_upper;
    m_position = static_cast<int>(position);
}
