// routemill: the dialog. Without a display it says so and points to the
// command-line converter instead of starting the toolkit.

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/RoutemillApp.h"

namespace {

bool IsSet(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        std::fputs("routemill: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "to convert without a window use: routemill-convert INPUT OUTPUT\n", stderr);
        return 1;
    }

    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("routemill"));
    theApp.InitInstance();
    return 0;
}
