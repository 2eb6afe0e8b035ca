/*
 * Draws an icon through the context's surface, or returns FALSE when either is null.
 */
#include "DC.h"

#include "PaintSurface.h"

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_surface || !icon)
        return FALSE;
    m_surface->DrawIcon(x, y, icon);
    return TRUE;
}
