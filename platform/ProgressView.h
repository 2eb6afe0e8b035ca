#pragma once

#include "WinTypes.h"

// What a back end puts on screen (or records) for one progress bar.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // Every message the bar receives, before it is applied.
    virtual void OnProgressMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    // The bar's state after a message changed it.
    virtual void ShowProgress(int lower, int upper, int position) = 0;
};
