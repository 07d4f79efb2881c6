#pragma once

// The status and result lines, as the dialog shows them and routemill-convert
// prints them (without the line end).
inline constexpr char kNoInput[] = "No input flight plan file selected";
inline constexpr char kInvalid[] = "Input file selected is not a valid flight plan file";
inline constexpr char kFs9Detected[] = "FS9 input flight plan file detected";
inline constexpr char kFsxDetected[] = "FSX input flight plan file detected";
inline constexpr char kXPlaneDetected[] = "X-Plane input flight plan file detected";
inline constexpr char kXPlane11Detected[] = "X-Plane 11/12 input flight plan file detected";
inline constexpr char kSuccess[] = "Success!";
inline constexpr char kReadError[] = "Error reading flight plan file!";
inline constexpr char kWriteError[] = "Error converting flight plan file!";
// The dialog's route summary line while the route is read.
inline constexpr char kReadingRoute[] = "Reading the route…";
// The warning of tests/data/xplane_worked_example.fms and the samples made
// like it: line 8 ("11 ALPSE") is an entry without coordinates.
inline constexpr char kShortEntrySkipped[] = "line 8 has fewer than five fields and was skipped";
