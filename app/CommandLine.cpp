#include "app/CommandLine.h"

#include <filesystem>
#include <system_error>

#include "text/PathText.h"

// The Win32 dialog has no toolkit options, and takes /? as Windows programs do.
#ifdef _WIN32
#define ROUTEMILL_OPTIONS \
    "  -h, --help, /?  print this help and exit\n" \
    "      --version   print the version and exit\n" \
    "  --              end of the options: every argument after it is a FILE\n"
#else
#define ROUTEMILL_OPTIONS \
    "  -h, --help     print this help and exit\n" \
    "      --version  print the version and exit\n" \
    "  --             end of the options: every argument after it is a FILE\n" \
    "Qt's own options before \"--\", such as -platform offscreen, go to Qt.\n"
#endif
const char kRoutemillUsage[] =
    "Usage: routemill [OPTION...] [--] [FILE...]\n"
    "Opens the Routemill dialog, which converts an FS9, FSX or X-Plane flight plan\n"
    "into an FP plan file. With FILE, the dialog opens with FILE chosen as the\n"
    "input file (with several files, the first is taken). To convert without a\n"
    "window, use routemill-convert.\n"
    "\n" ROUTEMILL_OPTIONS;

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Options Qt takes from the command line itself (QGuiApplication,
// QApplication and the X11 platform), written with one dash; Qt also takes
// them with two. Those with a value take it from the next argument, and the
// few marked so also as "-name=value".
struct CQtOption {
    std::string_view name;
    bool bValue;
    bool bJoinedValue;
};

constexpr CQtOption kQtOptions[] = {
    {"-platform", true, false},      {"-platformpluginpath", true, false}, {"-platformtheme", true, false},
    {"-plugin", true, false},        {"-qwindowgeometry", true, false},    {"-qwindowicon", true, false},
    {"-qwindowtitle", true, false},  {"-session", true, false},            {"-reverse", false, false},
    {"-testability", false, false},  {"-style", true, true},               {"-stylesheet", true, true},
    {"-widgetcount", false, false},  {"-qmljsdebugger", true, true},       {"-display", true, false},
    {"-geometry", true, false},      {"-title", true, false},              {"-icon", true, false},
    {"-name", true, false},          {"-visual", true, false},             {"-dograb", false, false},
    {"-nograb", false, false},
};

// The Qt option arg names; nullptr when it is none. Sets bValueJoined when
// the value is part of arg ("-style=fusion").
const CQtOption* FindQtOption(std::string_view arg, bool& bValueJoined)
{
    if (kWindows)
        return nullptr;  // the Win32 dialog has no toolkit to hand them to
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    for (const CQtOption& option : kQtOptions) {
        if (arg == option.name) {
            bValueJoined = false;
            return &option;
        }
        if (option.bJoinedValue && arg.starts_with(option.name) && arg.substr(option.name.size()).starts_with('=')) {
            bValueJoined = true;
            return &option;
        }
    }
    return nullptr;
}

std::string AbsolutePath(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PathOf(strPath), error);
    return error ? strPath : TextOf(absolute);
}

}  // namespace

CCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CCommandLine commandLine;
    commandLine.nQtArgc = argc;
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];

        if (kWindows && !bOptionsEnded && arg == "/?") {
            commandLine.nAction = CCommandLine::HELP;
            return commandLine;
        }
        // A FILE: anything after "--", a lone "-" and every word without a dash.
        if (bOptionsEnded || arg.empty() || arg == "-" || arg[0] != '-') {
            if (commandLine.strInputFile.empty() && !arg.empty())
                commandLine.strInputFile = AbsolutePath(std::string(arg));
            continue;
        }
        if (arg == "--") {
            bOptionsEnded = true;
            commandLine.nQtArgc = i;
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

        bool bValueJoined = false;
        const CQtOption* pOption = FindQtOption(arg, bValueJoined);
        if (!pOption) {
            commandLine.nAction = CCommandLine::USAGE_ERROR;
            commandLine.strError = "routemill: unknown option " + std::string(arg) + " (see routemill --help)\n";
            return commandLine;
        }
        if (!pOption->bValue || bValueJoined)
            continue;
        if (i + 1 >= argc) {
            commandLine.nAction = CCommandLine::USAGE_ERROR;
            commandLine.strError = "routemill: option " + std::string(arg) + " needs a value\n";
            return commandLine;
        }
        const std::string strValue = argv[++i];
        if (pOption->name == "-platform")
            commandLine.strPlatform = strValue;
        else if (pOption->name == "-display")
            commandLine.strDisplay = strValue;
    }
    return commandLine;
}

bool UsesX11OrWayland(std::string_view platform)
{
    // Qt's default on a system with a desktop of X11 or Wayland is one of them.
    if (platform.empty()) {
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
        return true;
#else
        return false;
#endif
    }

    // "xcb", "wayland-egl", "wayland;xcb", "xcb:option=value": every plugin
    // tried must be one of them, or one that needs no display takes over.
    while (!platform.empty()) {
        const size_t nEnd = platform.find(';');
        std::string_view name = platform.substr(0, nEnd);
        name = name.substr(0, name.find(':'));
        if (name != "xcb" && !name.starts_with("wayland"))
            return false;
        platform = nEnd == std::string_view::npos ? std::string_view() : platform.substr(nEnd + 1);
    }
    return true;
}

bool ReportsDisplayConnectionFailure(std::string_view category, std::string_view message)
{
    // X11: "could not connect to display NAME" (qt.qpa.xcb). Wayland: "Failed
    // to create wl_display (REASON)" (logged without a category).
    return (category == "qt.qpa.xcb" && message.starts_with("could not connect to display"))
           || message.starts_with("Failed to create wl_display");
}

std::string NoDisplayMessage(const std::string& strDisplayArgument, const char* pszDisplay,
                             const char* pszWaylandDisplay)
{
    static const char kConvertInstead[] = "; to convert without a window use: routemill-convert INPUT OUTPUT\n";

    std::string strNames;
    if (!strDisplayArgument.empty()) {
        strNames = strDisplayArgument;
    } else {
        for (const char* pszName : {pszDisplay, pszWaylandDisplay}) {
            if (!pszName || !*pszName)
                continue;
            if (!strNames.empty())
                strNames += " or ";
            strNames += pszName;
        }
    }
    if (strNames.empty())
        return std::string("routemill: no display (DISPLAY and WAYLAND_DISPLAY are not set)") + kConvertInstead;
    return "routemill: cannot open display " + strNames + kConvertInstead;
}
