// Identifiers of the test script. Like a header the program's code shares, it holds C++
// too, which the resource compiler passes over; system headers it leaves to the C++ side,
// as the preprocessor searches no system folders for scripts.
#pragma once

#ifndef RC_INVOKED
#include <cstdio>
#endif

#define IDD_PLAIN 200
#define IDD_EXTENDED 201
#define IDD_LISTS 202
#define IDI_SECOND 300
#define IDS_FIRST 400
#define IDS_SECOND (IDS_FIRST + 1)
#define IDC_NAME 1000
#define BASE_X 10
#define FEATURE_FLAG

constexpr char kNotForTheCompiler = '"';
