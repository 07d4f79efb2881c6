#pragma once

#include <string>
#include <vector>

// What one run of routemill-convert printed and how it ended.
struct CConvertRun {
    int nExitStatus = -1;
    std::string strOut;
    std::string strErr;
};

// Runs the routemill-convert under test with args (no shell involved) and
// extra environment entries ("NAME=value").
CConvertRun RunConvert(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
