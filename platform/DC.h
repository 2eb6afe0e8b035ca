/*
 * Wraps a borrowed PaintSurface pointer as a device context; the HDC it gives out is that same
 * pointer under an opaque type.
 */
#pragma once

#include "Icon.h"
#include "WinTypes.h"

class PaintSurface;

struct HDC__;
using HDC = HDC__*;

// A device context on a window's paint surface.
class CDC {
public:
    explicit CDC(PaintSurface* surface = nullptr) : m_surface(surface) {}
    HDC GetSafeHdc() const { return reinterpret_cast<HDC>(m_surface); }
    BOOL DrawIcon(int x, int y, HICON icon);
    // Reverses the cast in GetSafeHdc, so it suits only handles obtained there.
    static PaintSurface* SurfaceOf(HDC hdc) { return reinterpret_cast<PaintSurface*>(hdc); }

protected:
    PaintSurface* m_surface;
};
