#pragma once

#include <string>
#include <vector>

// The command line of routemill-convert, read before any file is touched:
//   routemill-convert [--svg PICTURE] INPUT [OUTPUT]
//   routemill-convert -d DIR [--svg] INPUT...
//   routemill-convert --list INPUT
// each with any number of --navdata PATH.
// Options and paths may come in any order; "--" ends the options. With -d
// (anywhere before "--", in any of its spellings: -d DIR, -dDIR,
// --output-dir DIR, --output-dir=DIR) --svg takes no PICTURE: each output's
// picture goes beside it. Windows builds also take /? for --help.
// Without OUTPUT, the plan goes beside INPUT ("plans/EGLL.pln" into
// "plans/EGLL.FP"); an OUTPUT that ends with "/" ("\\" too on Windows) names
// a folder ("out/" into "out/EGLL.FP"), and so does an OUTPUT that is an
// existing folder, which only the caller can tell.

// Printed by --help: the whole text, in the words of this build (Windows
// names a batch's outputs DIR\NAME.FP, takes /? and expands wildcards).
extern const char kConvertUsage[];

struct CConvertArguments {
    enum Action {
        CONVERT,      // convert paths[0] into paths[1], or each path into strOutputDir
        HELP,         // print kConvertUsage, exit 0
        VERSION,      // print the version, exit 0
        USAGE_ERROR,  // print strError (one line, no line end), exit 64
    };

    enum OutputForm {
        OUTPUT_FILE,          // INPUT OUTPUT: OUTPUT is the file, unless it is an existing folder
        OUTPUT_FOLDER,        // INPUT OUTPUT/: OUTPUT/NAME.FP, NAME being INPUT's name without its extension
        OUTPUT_BESIDE_INPUT,  // INPUT alone: NAME.FP in INPUT's folder
    };

    Action nAction = CONVERT;
    OutputForm nOutputForm = OUTPUT_FILE;  // without -d and --list
    bool bOutputDir = false;        // -d DIR given: a batch
    std::string strOutputDir;       // DIR
    bool bSvg = false;              // --svg given
    std::string strPicture;         // --svg PICTURE, without -d
    std::vector<std::string> paths; // INPUT [OUTPUT], or with -d every INPUT, or with --list the INPUT
    std::vector<std::string> navDataPaths;  // each --navdata PATH, in order
    bool bList = false;             // --list: print the waypoints, write nothing
    std::string strError;           // USAGE_ERROR: "unknown option --bogus", "no INPUT given"
};

// Reads argv[1..argc-1]. An unknown option or an option without its value is
// a USAGE_ERROR wherever it stands; otherwise --help wins over --version,
// and either over missing or extra paths. Control characters of an option
// quoted in strError are shown escaped.
CConvertArguments ParseConvertArguments(int argc, const char* const* argv);
