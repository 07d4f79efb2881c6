#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of routemill, read before the window system starts so that
// --help, --version and a wrong option need no display:
//   routemill [-h | --help | --version] [TOOLKIT OPTIONS] [--] [FILE...]
// The options of the host's toolkit (the Qt host's: -platform offscreen,
// -style=fusion, ...) are stepped over with their values and left for the
// toolkit to take. The Win32 dialog has no such options (each is an unknown
// option there) and takes /? as --help.

// The options a window-system toolkit takes from the command line itself,
// as the host supplies them (app/qt/QtCommandLine.h for Qt's).
class CToolkitOptions {
public:
    struct COption {
        std::string_view name;  // as the toolkit names it: "-platform"
        bool bValue;            // takes a value
        bool bValueJoined;      // the value is part of the argument: "-style=fusion"
    };

    // The toolkit's option arg ("-platform", "--platform", "-style=fusion");
    // nullopt when it is none of the toolkit's.
    virtual std::optional<COption> FindOption(std::string_view arg) const = 0;
    // What --help says of these options: whole lines, each ending in "\n".
    virtual std::string_view UsageNote() const = 0;

protected:
    ~CToolkitOptions() = default;
};

// Printed by --help: the usage, and the toolkit's note when there is one
// (pToolkit nullptr: no toolkit options).
std::string RoutemillUsage(const CToolkitOptions* pToolkit);

struct CCommandLine {
    enum Action {
        RUN,          // start the dialog
        HELP,         // print RoutemillUsage, exit 0
        VERSION,      // print "routemill " ROUTEMILL_VERSION, exit 0
        USAGE_ERROR,  // print strError (one line), exit 64
    };

    // A toolkit option given with its value: {"-platform", "offscreen"}.
    struct CToolkitValue {
        std::string strName;  // as the toolkit names it
        std::string strValue;
    };

    Action nAction = RUN;
    int nToolkitArgc = 0;      // how many of argv the toolkit is given: those before "--"
    std::string strInputFile;  // the first FILE, made absolute; empty: none given
    std::vector<CToolkitValue> toolkitValues;  // in the order given
    std::string strError;      // USAGE_ERROR: the line to print, with its line end; the option
                               // in it escaped as TerminalText escapes it
};

// Reads argv[1..argc-1], with the options of pToolkit (nullptr: none, every
// one is an unknown option). The first of --help, --version or an unknown
// option decides; an option after "--" is a FILE, and the toolkit sees
// nothing from "--" on (nToolkitArgc). A relative FILE is made absolute
// against the current folder.
CCommandLine ParseCommandLine(int argc, const char* const* argv, const CToolkitOptions* pToolkit);
