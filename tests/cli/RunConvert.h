#pragma once

#include <string>
#include <vector>

// The lines routemill-convert prints.
inline constexpr char kFs9Detected[] = "FS9 input flight plan file detected\n";
inline constexpr char kFsxDetected[] = "FSX input flight plan file detected\n";
inline constexpr char kXPlaneDetected[] = "X-Plane input flight plan file detected\n";
inline constexpr char kInvalid[] = "Input file selected is not a valid flight plan file\n";
inline constexpr char kSuccess[] = "Success!\n";
inline constexpr char kReadError[] = "Error reading flight plan file!\n";
inline constexpr char kWriteError[] = "Error converting flight plan file!\n";

// What one run of routemill-convert printed and how it ended.
struct CConvertRun {
    int nExitStatus = -1;
    std::string strOut;
    std::string strErr;
};

// Runs the routemill-convert under test with args (no shell involved) and
// extra environment entries ("NAME=value").
CConvertRun RunConvert(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
