#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>  // the message handler types

// Held while the toolkit starts its platform (from just before QApplication
// is constructed until just after). Qt reports a failure there as a fatal
// message and aborts; instead the program exits with nExitStatus, after the
// one line strNoDisplay when the connection to the display failed, and after
// Qt's own messages otherwise (a platform plugin missing or unusable), each
// escaped as TerminalText escapes it (they may quote DISPLAY). Qt's
// other messages meanwhile are held back and passed on, when this object
// ends, once the start went well. One at a time.
class CToolkitStart {
public:
    CToolkitStart(std::string strNoDisplay, int nExitStatus);
    ~CToolkitStart();
    CToolkitStart(const CToolkitStart&) = delete;
    CToolkitStart& operator=(const CToolkitStart&) = delete;

private:
    struct CHeld {
        QtMsgType type;
        QByteArray file, function, category;
        QString message;
        int nLine;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static inline CToolkitStart* s_pActive = nullptr;
    std::string m_strNoDisplay;
    int m_nExitStatus;
    QtMessageHandler m_previous = nullptr;
    std::vector<CHeld> m_held;
    bool m_bConnectionFailed = false;
};
