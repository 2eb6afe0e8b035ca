// The progress bar as the conversion job drives it: through the four progress messages
// (and the 32-bit range message for images taller than 65,535 rows).
#pragma once

#include "ProgressView.h"
#include "WinTypes.h"

constexpr UINT WM_USER = 0x0400;
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;

class CProgressCtrl {
public:
    // Handles the progress messages the way the common control does; the result is the
    // previous position (or range, for PBM_SETRANGE) where the control returns one.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    int GetPos() const { return m_position; }

    // Binds the control to what shows it; without a view it only keeps its state.
    void AttachView(ProgressView* view) { m_view = view; }
    ProgressView* View() const { return m_view; }

private:
    void SetPosition(long long position);

    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    int m_step = 10;
    ProgressView* m_view = nullptr;
};
