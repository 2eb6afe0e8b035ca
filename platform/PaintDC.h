#pragma once

#include "DC.h"

class CWnd;

// The device context of one WM_PAINT.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
};
