// Identifiers of the program's resources, shared by the resource script and the dialog code.
// The standard ones (IDOK, IDCANCEL, IDC_STATIC) come from the platform layer.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_RESCALE_DIALOG 102
#define IDD_FIELD_DIALOG 103
#define IDR_MAINFRAME 128
#define IDS_MASK_NONE 110
#define IDS_MASK_MODLAND_GOOD 111
#define IDS_MASK_MODLAND_CHECKED 112
#define IDS_MASK_RELIABILITY_GOOD 113
#define IDS_MASK_RELIABILITY_MARGINAL 114
#define IDS_INPUT_UNBALANCED_QUOTE 120
#define IDS_INPUT_TEXT_OUTSIDE_QUOTES 121
#define IDS_INPUT_QUOTE_IN_NAME 122

#define IDC_INPUT_BROWSE 3
#define IDC_OUTPUT_BROWSE 4
#define IDC_ABOUT 5
#define IDC_INPUT_PATH 104
#define IDC_OUTPUT_PATH 105
#define IDC_PROGRESS_GROUP 1007
#define IDC_PROGRESS 1013
#define IDC_FIELD_LIST 1021
#define IDC_MASK_LIST 1022

// System-menu commands keep their low four bits clear.
#define IDM_ABOUTBOX 0x0010
