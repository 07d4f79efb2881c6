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
#include <QByteArray>

#include "app/CommandLine.h"
#include "app/RoutemillApp.h"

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

// While the toolkit starts its platform. Qt reports a failure there as a
// fatal message and aborts; instead the program exits with status 1, after
// the one line that names the display when the connection to it failed, and
// after Qt's own messages otherwise (a platform plugin missing or unusable).
// Qt's other messages meanwhile are held back and passed on once the start
// went well.
class CToolkitStart {
public:
    explicit CToolkitStart(std::string strNoDisplay) : m_strNoDisplay(std::move(strNoDisplay))
    {
        s_pActive = this;
        m_previous = qInstallMessageHandler(&CToolkitStart::Handle);
    }
    ~CToolkitStart()
    {
        qInstallMessageHandler(m_previous);
        s_pActive = nullptr;
        for (const CHeld& held : m_held) {
            const QMessageLogger logger(held.file.constData(), held.nLine, held.function.constData(),
                                        held.category.constData());
            switch (held.type) {
            case QtDebugMsg: logger.debug("%s", qUtf8Printable(held.message)); break;
            case QtInfoMsg: logger.info("%s", qUtf8Printable(held.message)); break;
            case QtWarningMsg: logger.warning("%s", qUtf8Printable(held.message)); break;
            default: logger.critical("%s", qUtf8Printable(held.message)); break;
            }
        }
    }
    CToolkitStart(const CToolkitStart&) = delete;
    CToolkitStart& operator=(const CToolkitStart&) = delete;

private:
    struct CHeld {
        QtMsgType type;
        QByteArray file, function, category;
        QString message;
        int nLine;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        CToolkitStart& self = *s_pActive;
        if (type != QtFatalMsg) {
            if (ReportsDisplayConnectionFailure(context.category ? context.category : "", message.toStdString()))
                self.m_bConnectionFailed = true;
            self.m_held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                                   QByteArray(context.category), message, context.line});
            return;
        }
        if (self.m_bConnectionFailed) {
            std::fputs(self.m_strNoDisplay.c_str(), stderr);
        } else {
            // Qt's own words, as its message handler prints them.
            for (const CHeld& held : self.m_held) {
                const QMessageLogContext heldContext(held.file.constData(), held.nLine, held.function.constData(),
                                                     held.category.constData());
                self.m_previous(held.type, heldContext, held.message);
            }
            self.m_previous(type, context, message);
        }
        std::fflush(stderr);
        std::_Exit(kExitNoStart);
    }

    static inline CToolkitStart* s_pActive = nullptr;
    std::string m_strNoDisplay;
    QtMessageHandler m_previous = nullptr;
    std::vector<CHeld> m_held;
    bool m_bConnectionFailed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const CCommandLine commandLine = ParseCommandLine(argc, argv);
    switch (commandLine.nAction) {
    case CCommandLine::HELP:
        return PrintOutput(kRoutemillUsage) ? 0 : kExitStdout;
    case CCommandLine::VERSION:
        return PrintOutput("routemill " ROUTEMILL_VERSION "\n") ? 0 : kExitStdout;
    case CCommandLine::USAGE_ERROR:
        std::fputs(commandLine.strError.c_str(), stderr);
        return kExitUsage;
    case CCommandLine::RUN:
        break;
    }

    const std::string strPlatform =
        commandLine.strPlatform.empty() && GetEnv("QT_QPA_PLATFORM") ? GetEnv("QT_QPA_PLATFORM") : commandLine.strPlatform;
    const std::string strNoDisplay =
        NoDisplayMessage(commandLine.strDisplay, GetEnv("DISPLAY"), GetEnv("WAYLAND_DISPLAY"));
    if (UsesX11OrWayland(strPlatform) && commandLine.strDisplay.empty() && !GetEnv("DISPLAY")
        && !GetEnv("WAYLAND_DISPLAY")) {
        std::fputs(strNoDisplay.c_str(), stderr);
        return kExitNoStart;
    }

    // Qt takes its options from the arguments before "--" only; what follows
    // is ours.
    int nQtArgc = commandLine.nQtArgc;
    std::vector<char*> qtArgv(argv, argv + nQtArgc);
    qtArgv.push_back(nullptr);
    auto toolkitStart = std::make_unique<CToolkitStart>(strNoDisplay);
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
