#pragma once

#include <string>
#include <string_view>

// The command line of routemill, read before the window system starts so that
// --help, --version and a wrong option need no display:
//   routemill [-h | --help | --version] [Qt options] [--] [FILE...]
// Qt's own options (-platform offscreen, -style=fusion, ...) are stepped over
// with their values and left for Qt to take. The Win32 dialog has no such
// options (each is an unknown option there) and takes /? as --help.

// Printed by --help.
extern const char kRoutemillUsage[];

struct CCommandLine {
    enum Action {
        RUN,          // start the dialog
        HELP,         // print kRoutemillUsage, exit 0
        VERSION,      // print "routemill " ROUTEMILL_VERSION, exit 0
        USAGE_ERROR,  // print strError (one line), exit 64
    };

    Action nAction = RUN;
    int nQtArgc = 0;           // how many of argv Qt is given: those before "--"
    std::string strInputFile;  // the first FILE, made absolute; empty: none given
    std::string strPlatform;   // value of Qt's -platform; empty: none given
    std::string strDisplay;    // value of Qt's -display (X11); empty: none given
    std::string strError;      // USAGE_ERROR: the line to print, with its line end
};

// Reads argv[1..argc-1]. The first of --help, --version or an unknown option
// decides; an option after "--" is a FILE, and Qt sees nothing from "--" on
// (nQtArgc). A relative FILE is made absolute against the current folder.
CCommandLine ParseCommandLine(int argc, const char* const* argv);

// True when the platform Qt is to use (platform: the -platform value, else
// QT_QPA_PLATFORM; empty: Qt's default) reaches a display through X11 or
// Wayland, so that a display that is not there can be told apart. False for
// offscreen, VNC, framebuffer and the like, and on systems that have neither
// X11 nor Wayland: there the toolkit decides.
bool UsesX11OrWayland(std::string_view platform);

// True when a message that Qt logs while its platform starts (category and
// text as Qt gives them) says that the connection to the display failed, as
// opposed to a platform plugin that is missing or cannot be loaded.
bool ReportsDisplayConnectionFailure(std::string_view category, std::string_view message);

// The line printed when no display can be reached, naming what was tried:
// display (-display), or else the DISPLAY and WAYLAND_DISPLAY values
// (nullptr or empty when not set).
std::string NoDisplayMessage(const std::string& strDisplayArgument, const char* pszDisplay,
                             const char* pszWaylandDisplay);
