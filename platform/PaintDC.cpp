/*
 * Builds the paint context on the window's surface, or on none when the window or its peer is
 * null.
 */
#include "PaintDC.h"

#include "DialogPeer.h"
#include "Wnd.h"

CPaintDC::CPaintDC(CWnd* window) : CDC(window && window->GetPeer() ? &window->GetPeer()->Surface() : nullptr) {}
