/*
 * Captures Qt's messages while an object of the class lives and decides how they come out. Handle
 * stores each non-fatal message and remembers whether one told of a failed display connection. A
 * fatal one prints the caller's line or the stored messages and ends the process, so the
 * destructor's replay belongs to a start that went well.
 */
#include "app/qt/QtToolkitStart.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QMessageLogger>

#include "app/qt/QtCommandLine.h"
#include "text/TerminalText.h"

namespace {

// A message of Qt's as printed on a terminal: each of its lines escaped as
// TerminalText escapes it, the line ends kept.
std::string MessageText(const QString& message)
{
    const std::string strMessage = message.toStdString();
    std::string strText;
    for (std::size_t nStart = 0;;) {
        const std::size_t nEnd = strMessage.find('\n', nStart);
        // At the last line nEnd is npos; substr cuts the huge count to what is left.
        strText += TerminalText(std::string_view(strMessage).substr(nStart, nEnd - nStart));
        if (nEnd == std::string::npos)
            return strText;
        strText += '\n';
        nStart = nEnd + 1;
    }
}

}  // namespace

CToolkitStart::CToolkitStart(std::string strNoDisplay, int nExitStatus)
    : m_strNoDisplay(std::move(strNoDisplay)), m_nExitStatus(nExitStatus)
{
    // Set before the handler is installed, because Handle dereferences it unchecked.
    s_pActive = this;
    m_previous = qInstallMessageHandler(&CToolkitStart::Handle);
}

CToolkitStart::~CToolkitStart()
{
    // Restored first, so that the replay below reaches the previous handler instead of growing
    // m_held during the loop.
    qInstallMessageHandler(m_previous);
    s_pActive = nullptr;
    for (const CHeld& held : m_held) {
        const QMessageLogger logger(held.file.constData(), held.nLine, held.function.constData(),
                                    held.category.constData());
        const std::string strMessage = MessageText(held.message);
        switch (held.type) {
        case QtDebugMsg: logger.debug("%s", strMessage.c_str()); break;
        case QtInfoMsg: logger.info("%s", strMessage.c_str()); break;
        case QtWarningMsg: logger.warning("%s", strMessage.c_str()); break;
        default: logger.critical("%s", strMessage.c_str()); break;
        }
    }
}

void CToolkitStart::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    CToolkitStart& self = *s_pActive;
    if (type != QtFatalMsg) {
        if (ReportsDisplayConnectionFailure(context.category ? context.category : "", message.toStdString()))
            self.m_bConnectionFailed = true;
        // Qt's context holds bare pointers, so the texts are copied to outlive this call.
        self.m_held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                               QByteArray(context.category), message, context.line});
        return;
    }
    // Rests on an earlier non-fatal message; the fatal text itself is not examined.
    if (self.m_bConnectionFailed) {
        std::fputs(self.m_strNoDisplay.c_str(), stderr);
    } else {
        // Qt's own words, as its message handler prints them.
        for (const CHeld& held : self.m_held) {
            const QMessageLogContext heldContext(held.file.constData(), held.nLine, held.function.constData(),
                                                 held.category.constData());
            self.m_previous(held.type, heldContext, QString::fromStdString(MessageText(held.message)));
        }
        self.m_previous(type, context, QString::fromStdString(MessageText(message)));
    }
    std::fflush(stderr);
    // Returning would let Qt abort. _Exit runs no destructors and need not flush streams, hence
    // the flush above.
    std::_Exit(self.m_nExitStatus);
}
