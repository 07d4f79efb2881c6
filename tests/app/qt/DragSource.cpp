// routemill_drag_source FILE: drags FILE as a file manager does, for tests
// that drop a file on a window of another program (routemill under X, or
// routemill.exe under wine). It shows a window titled
// "routemill-drag-source"; a mouse press in it starts the drag of FILE
// (text/uri-list over XDND), which the test then moves and releases with
// xdotool. Prints "copy" when the drop was accepted, "none" when not; on
// standard error, "accepted" or "refused" each time the target's answer to
// the mouse's place changes.
//
// An accepted drop is not yet a taken one: the target asks this program for
// the dragged names after the drop, and says so with XdndFinished when it
// has them. The program stays until then (at most ten seconds), answering
// that request, and then exits.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Quits the application when the drop target reports XdndFinished.
class CDropFinished final : public QAbstractNativeEventFilter {
public:
    explicit CDropFinished(xcb_connection_t* connection)
    {
        static constexpr char kName[] = "XdndFinished";
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(kName), kName);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            m_finished = reply->atom;
            std::free(reply);
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || m_finished == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<const xcb_client_message_event_t*>(event)->type == m_finished) {
            // Qt ends the drag on this message itself; quit once it has.
            QTimer::singleShot(0, QApplication::instance(), &QApplication::quit);
        }
        return false;
    }

private:
    xcb_atom_t m_finished = XCB_ATOM_NONE;
};

class CDragSource final : public QWidget {
public:
    explicit CDragSource(QString path) : m_path(std::move(path)) {}

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* mimeData = new QMimeData;
        mimeData->setUrls({QUrl::fromLocalFile(m_path)});
        drag->setMimeData(mimeData);
        // The target's answer to where the mouse is, for the test to wait
        // for before it lets go.
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::fputs(action == Qt::CopyAction ? "accepted\n" : "refused\n", stderr);
            std::fflush(stderr);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::puts(action == Qt::CopyAction ? "copy" : "none");
        std::fflush(stdout);
        if (action != Qt::CopyAction)
            QApplication::quit();
        else
            QTimer::singleShot(10000, QApplication::instance(), &QApplication::quit);
    }

private:
    QString m_path;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: routemill_drag_source FILE\n", stderr);
        return 64;
    }
    QApplication application(argc, argv);
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fputs("routemill_drag_source: needs an X display (QT_QPA_PLATFORM=xcb)\n", stderr);
        return 69;
    }
    CDropFinished dropFinished(x11->connection());
    application.installNativeEventFilter(&dropFinished);
    CDragSource source(QFile::decodeName(argv[1]));
    source.setWindowTitle(QStringLiteral("routemill-drag-source"));
    source.setGeometry(0, 0, 120, 120);
    source.show();
    return QApplication::exec();
}
