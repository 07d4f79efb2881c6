#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "StatusTexts.h"

// The lines routemill-convert prints, each with its line end:
// Lines({kXPlaneDetected, kSuccess}).
std::string Lines(std::initializer_list<std::string_view> lines);

// A warning as routemill-convert prints it on stderr for the file it names
// (printedPath as printed, escaped), with its line end:
// "routemill-convert: in.fms: warning: line 8 has fewer than five fields and was skipped\n".
std::string WarningLine(std::string_view printedPath, std::string_view warning = kShortEntrySkipped);

// What one run of routemill-convert printed and how it ended.
struct CConvertRun {
    int nExitStatus = -1;  // -1 when it did not exit normally
    int nSignal = 0;       // the signal that ended it, if one did
    std::string strOut;
    std::string strErr;
};

// How to run it, besides its arguments.
struct CRunOptions {
    std::vector<std::string> env;      // extra environment entries ("NAME=value")
    std::vector<std::string> wrapper;  // a program and its arguments that run it: {"strace", ...}
    int nUid = -1;                     // run as this user (and group nUid) when >= 0; needs root. Every
                                       // path among the arguments must lie in a folder that user can
                                       // enter, or the run is refused as a test failure naming the path
    std::string strStdout;             // a file for standard output instead of a capture (strOut stays empty)
    bool bStdoutClosedPipe = false;    // standard output a pipe that nobody reads
    long nFileSizeLimit = -1;          // RLIMIT_FSIZE in bytes when >= 0
    std::string strProgramName;        // argv[0], when not the converter's path (no wrapper)
};

// Runs the routemill-convert under test with args (no shell involved).
CConvertRun RunConvert(const std::vector<std::string>& args, const CRunOptions& options = {});
CConvertRun RunConvert(const std::vector<std::string>& args, const std::vector<std::string>& env);
