// routemill [FILE...]: the dialog. The command line is read before the window
// system starts, so --help, --version and a wrong option need no display.
// Where the dialog needs X11 or Wayland and no display can be reached, it
// says so in one line and points to the command-line converter instead.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>

#include "app/CommandLine.h"
#include "app/RoutemillApp.h"
#include "app/qt/QtCommandLine.h"
#include "app/qt/QtToolkitStart.h"

namespace {

constexpr int kExitUsage = 64;    // EX_USAGE
constexpr int kExitStdout = 74;   // EX_IOERR: --help or --version could not be written
constexpr int kExitNoStart = 1;   // no display, or the toolkit could not start

const char* GetEnv(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue ? pszValue : nullptr;
}

// Prints text on standard output; false, after saying why on standard error,
// when it could not be written whole (a full disk, a closed pipe).
bool PrintOutput(const char* pszText)
{
    errno = 0;
    if (std::fputs(pszText, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    const int nErrno = errno ? errno : EIO;
    std::fprintf(stderr, "routemill: cannot write to standard output: %s\n",
                 std::system_category().message(nErrno).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const CCommandLine commandLine = ParseCommandLine(argc, argv, &QtToolkitOptions());
    switch (commandLine.nAction) {
    case CCommandLine::HELP:
        return PrintOutput(RoutemillUsage(&QtToolkitOptions()).c_str()) ? 0 : kExitStdout;
    case CCommandLine::VERSION:
        return PrintOutput("routemill " ROUTEMILL_VERSION "\n") ? 0 : kExitStdout;
    case CCommandLine::USAGE_ERROR:
        std::fputs(commandLine.strError.c_str(), stderr);
        return kExitUsage;
    case CCommandLine::RUN:
        break;
    }

    const std::string strPlatformArgument = QtOptionValue(commandLine, "-platform");
    const std::string strDisplay = QtOptionValue(commandLine, "-display");
    const std::string strPlatform =
        strPlatformArgument.empty() && GetEnv("QT_QPA_PLATFORM") ? GetEnv("QT_QPA_PLATFORM") : strPlatformArgument;
    const std::string strNoDisplay = NoDisplayMessage(strDisplay, GetEnv("DISPLAY"), GetEnv("WAYLAND_DISPLAY"));
    if (UsesX11OrWayland(strPlatform) && strDisplay.empty() && !GetEnv("DISPLAY")
        && !GetEnv("WAYLAND_DISPLAY")) {
        std::fputs(strNoDisplay.c_str(), stderr);
        return kExitNoStart;
    }

    // Qt takes its options from the arguments before "--" only; what follows
    // is ours.
    int nQtArgc = commandLine.nToolkitArgc;
    std::vector<char*> qtArgv(argv, argv + nQtArgc);
    qtArgv.push_back(nullptr);
    auto toolkitStart = std::make_unique<CToolkitStart>(strNoDisplay, kExitNoStart);
    QApplication application(nQtArgc, qtArgv.data());
    toolkitStart.reset();

    // The window class an X11 desktop matches with StartupWMClass of the
    // desktop entry; Wayland uses the desktop file name.
    QCoreApplication::setApplicationName(QStringLiteral("Routemill"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.routemill.Routemill"));
    theApp.m_strFileName = commandLine.strInputFile;
    theApp.InitInstance();
    return 0;
}
