/*
 * Builds the help text and turns argv into a CCommandLine in one pass from left to right. An
 * argument is tested as a FILE before it is tested as an option, and an option that matches none
 * of the built-in ones is looked up in the host's CToolkitOptions. Help, version and errors return
 * at once, keeping whatever was gathered up to then.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "text/PathText.h"
#include "text/TerminalText.h"

namespace {

// /? is --help on Windows, as Windows programs take it.
#ifdef _WIN32
#define ROUTEMILL_OPTIONS \
    "  -h, --help, /?  print this help and exit\n" \
    "      --version   print the version and exit\n" \
    "  --              end of the options: every argument after it is a FILE\n"
#else
#define ROUTEMILL_OPTIONS \
    "  -h, --help     print this help and exit\n" \
    "      --version  print the version and exit\n" \
    "  --             end of the options: every argument after it is a FILE\n"
#endif
const char kUsage[] =
    "Usage: routemill [OPTION...] [--] [FILE...]\n"
    "Opens the Routemill dialog, which converts an FS9, FSX or X-Plane flight plan\n"
    "into an FP plan file. With FILE, the dialog opens with FILE chosen as the\n"
    "input file (with several files, the first is taken). To convert without a\n"
    "window, use routemill-convert.\n"
    "\n" ROUTEMILL_OPTIONS;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The file need not exist. When no absolute path can be formed the text comes back as given, so
// the FILE is not lost.
std::string AbsolutePath(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PathOf(strPath), error);
    return error ? strPath : TextOf(absolute);
}

}  // namespace

std::string RoutemillUsage(const CToolkitOptions* pToolkit)
{
    std::string strUsage = kUsage;
    if (pToolkit)
        strUsage += pToolkit->UsageNote();
    return strUsage;
}

CCommandLine ParseCommandLine(int argc, const char* const* argv, const CToolkitOptions* pToolkit)
{
    CCommandLine commandLine;
    // The toolkit gets the whole command line unless a "--" cuts it short below.
    commandLine.nToolkitArgc = argc;
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];

        // Tested ahead of the FILE branch, which would take "/?" for a path since it has no dash.
        if (kWindows && !bOptionsEnded && arg == "/?") {
            commandLine.nAction = CCommandLine::HELP;
            return commandLine;
        }
        // A FILE: anything after "--", a lone "-" and every word without a dash.
        if (bOptionsEnded || arg.empty() || arg == "-" || arg[0] != '-') {
            // The first non-empty FILE wins; later ones and empty arguments are passed over
            // without an error.
            if (commandLine.strInputFile.empty() && !arg.empty())
                commandLine.strInputFile = AbsolutePath(std::string(arg));
            continue;
        }
        // For "routemill -style=fusion -- -x.pln" i is 2 here, so the toolkit is given argv[0] and
        // argv[1], and -x.pln becomes the FILE. A second "--" no longer gets here: it counts as a
        // FILE.
        if (arg == "--") {
            bOptionsEnded = true;
            commandLine.nToolkitArgc = i;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            commandLine.nAction = CCommandLine::HELP;
            return commandLine;
        }
        if (arg == "--version") {
            commandLine.nAction = CCommandLine::VERSION;
            return commandLine;
        }

        // Asked last, so a toolkit cannot take over -h, --help or --version.
        const std::optional<CToolkitOptions::COption> option = pToolkit ? pToolkit->FindOption(arg) : std::nullopt;
        if (!option) {
            commandLine.nAction = CCommandLine::USAGE_ERROR;
            commandLine.strError = "routemill: unknown option " + TerminalText(arg) + " (see routemill --help)\n";
            return commandLine;
        }
        if (!option->bValue)
            continue;
        if (option->bValueJoined) {
            // Cut at the first '=', so a value may hold more of them: "-style=a=b" gives "a=b".
            commandLine.toolkitValues.push_back({std::string(option->name), std::string(arg.substr(arg.find('=') + 1))});
            continue;
        }
        if (i + 1 >= argc) {
            commandLine.nAction = CCommandLine::USAGE_ERROR;
            commandLine.strError = "routemill: option " + TerminalText(arg) + " needs a value\n";
            return commandLine;
        }
        // Stepping i over the value keeps the loop from reading it as a FILE or an option: in
        // "-platform offscreen a.pln" the FILE is a.pln.
        commandLine.toolkitValues.push_back({std::string(option->name), argv[++i]});
    }
    return commandLine;
}
