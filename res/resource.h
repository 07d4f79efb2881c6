#pragma once

// Resource ids: the dialog template, its icon and its controls.

inline constexpr int IDD_ROUTEMILL_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;

// The button ids that <windows.h> also defines, as macros of the same values:
// defined here only where it has not.
#ifndef IDOK
inline constexpr int IDOK = 1;
#endif
#ifndef IDCANCEL
inline constexpr int IDCANCEL = 2;
#endif

inline constexpr int IDC_INPUT_FILE = 1000;
inline constexpr int IDC_OUTPUT_FILE = 1001;
inline constexpr int IDC_INPUT_PATH = 1002;
inline constexpr int IDC_OUTPUT_PATH = 1003;
inline constexpr int IDC_CONVERT = 1004;
inline constexpr int IDC_INPUT_STATUS = 1005;
inline constexpr int IDC_RESULT = 1006;
inline constexpr int IDC_INPUT_REASON = 1007;
inline constexpr int IDC_RESULT_REASON = 1008;
inline constexpr int IDC_ROUTE_PICTURE = 1009;
inline constexpr int IDC_ROUTE_SUMMARY = 1010;
inline constexpr int IDC_ROUTE_FINDINGS = 1011;
inline constexpr int IDC_WAYPOINT_LIST = 1012;
inline constexpr int IDC_NAVDATA_TEXT = 1013;
inline constexpr int IDC_NAVDATA = 1014;
inline constexpr int IDC_SHOW_FOLDER = 1015;
