/*
 * Abstract drawing target through which paint code erases the background and draws icons.
 */
#pragma once

#include "Icon.h"
#include "WinTypes.h"

// Where WM_PAINT handling draws.
class PaintSurface {
public:
    virtual ~PaintSurface() = default;
    virtual void EraseBackground() = 0;
    virtual void DrawIcon(int x, int y, HICON icon) = 0;
};
