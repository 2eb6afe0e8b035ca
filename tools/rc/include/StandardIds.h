// Identifiers every resource script may use. The program's C++ code takes IDOK and IDCANCEL
// from MessageBox.h (as constants), so here they exist only for the resource compiler.
#pragma once

#ifdef RC_INVOKED
#define IDOK 1
#define IDCANCEL 2
#define VS_VERSION_INFO 1
#endif

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
