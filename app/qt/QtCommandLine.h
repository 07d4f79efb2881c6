#pragma once

#include <string>
#include <string_view>

#include "app/CommandLine.h"

// What the Qt host knows of the command line and of Qt's start: the options
// Qt takes itself, the platforms that need a display, and Qt's words for a
// display that cannot be reached. Plain text, no Qt types.

// Qt's own options (QGuiApplication, QApplication and the X11 platform) for
// ParseCommandLine: "-platform offscreen", "--platform xcb", "-reverse",
// "-style=fusion" or "-style fusion". --help notes that they go to Qt.
const CToolkitOptions& QtToolkitOptions();

// The value commandLine was given for Qt's option name ("-platform",
// "-display"), the last where it was given twice; empty: not given.
std::string QtOptionValue(const CCommandLine& commandLine, std::string_view name);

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
// (nullptr or empty when not set), each escaped as TerminalText escapes it.
std::string NoDisplayMessage(const std::string& strDisplayArgument, const char* pszDisplay,
                             const char* pszWaylandDisplay);
