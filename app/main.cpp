// routemill [FILE...]: the dialog. The command line is read before the window
// system starts, so --help, --version and a wrong option need no display.
// Where the dialog needs X11 or Wayland and no display can be reached, it
// says so in one line and points to the command-line converter instead.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>

#include "app/CommandLine.h"
#include "app/RoutemillApp.h"

namespace {

constexpr int kExitUsage = 64;    // EX_USAGE
constexpr int kExitNoDisplay = 1;

const char* GetEnv(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue ? pszValue : nullptr;
}

// While the toolkit connects to the display: a failure to start the
// platform, which Qt reports as a fatal message and an abort, becomes the
// one-line message and exit status 1. Qt's other messages meanwhile are
// held back and passed on once the start went well.
class CDisplayStart {
public:
    explicit CDisplayStart(std::string strFailure) : m_strFailure(std::move(strFailure))
    {
        s_pActive = this;
        m_previous = qInstallMessageHandler(&CDisplayStart::Handle);
    }
    ~CDisplayStart()
    {
        qInstallMessageHandler(m_previous);
        s_pActive = nullptr;
        for (const CHeld& held : m_held) {
            const QMessageLogger logger(held.file.constData(), held.nLine, held.function.constData(),
                                        held.category.constData());
            switch (held.type) {
            case QtDebugMsg: logger.debug("%s", held.message.constData()); break;
            case QtInfoMsg: logger.info("%s", held.message.constData()); break;
            case QtWarningMsg: logger.warning("%s", held.message.constData()); break;
            default: logger.critical("%s", held.message.constData()); break;
            }
        }
    }
    CDisplayStart(const CDisplayStart&) = delete;
    CDisplayStart& operator=(const CDisplayStart&) = delete;

private:
    struct CHeld {
        QtMsgType type;
        QByteArray file, function, category, message;
        int nLine;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        CDisplayStart& self = *s_pActive;
        if (type == QtFatalMsg) {
            std::fputs(self.m_strFailure.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(kExitNoDisplay);
        }
        self.m_held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                               QByteArray(context.category), message.toLocal8Bit(), context.line});
    }

    static inline CDisplayStart* s_pActive = nullptr;
    std::string m_strFailure;
    QtMessageHandler m_previous = nullptr;
    std::vector<CHeld> m_held;
};

}  // namespace

int main(int argc, char** argv)
{
    const CCommandLine commandLine = ParseCommandLine(argc, argv);
    switch (commandLine.nAction) {
    case CCommandLine::HELP:
        std::fputs(kRoutemillUsage, stdout);
        return 0;
    case CCommandLine::VERSION:
        std::fputs("routemill " ROUTEMILL_VERSION "\n", stdout);
        return 0;
    case CCommandLine::USAGE_ERROR:
        std::fputs(commandLine.strError.c_str(), stderr);
        return kExitUsage;
    case CCommandLine::RUN:
        break;
    }

    const std::string strPlatform =
        commandLine.strPlatform.empty() && GetEnv("QT_QPA_PLATFORM") ? GetEnv("QT_QPA_PLATFORM") : commandLine.strPlatform;
    const bool bCheckDisplay = UsesX11OrWayland(strPlatform);
    const std::string strNoDisplay =
        NoDisplayMessage(commandLine.strDisplay, GetEnv("DISPLAY"), GetEnv("WAYLAND_DISPLAY"));
    if (bCheckDisplay && commandLine.strDisplay.empty() && !GetEnv("DISPLAY") && !GetEnv("WAYLAND_DISPLAY")) {
        std::fputs(strNoDisplay.c_str(), stderr);
        return kExitNoDisplay;
    }

    std::optional<CDisplayStart> displayStart;
    if (bCheckDisplay)
        displayStart.emplace(strNoDisplay);
    QApplication application(argc, argv);
    displayStart.reset();

    QGuiApplication::setDesktopFileName(QStringLiteral("org.routemill.Routemill"));
    theApp.m_strFileName = commandLine.strInputFile;
    theApp.InitInstance();
    return 0;
}
