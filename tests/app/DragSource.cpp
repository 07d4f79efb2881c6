// routemill_drag_source FILE: drags FILE as a file manager does, for tests
// that drop a file on a window of another program (routemill.exe under wine).
// It shows a window titled "routemill-drag-source"; a mouse press in it
// starts the drag of FILE (text/uri-list over XDND), which the test then
// moves and releases with xdotool. Prints "copy" when the drop was taken,
// "none" when not, and exits.

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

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
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::puts(action == Qt::CopyAction ? "copy" : "none");
        std::fflush(stdout);
        QApplication::quit();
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
    CDragSource source(QFile::decodeName(argv[1]));
    source.setWindowTitle(QStringLiteral("routemill-drag-source"));
    source.setGeometry(0, 0, 120, 120);
    source.show();
    return QApplication::exec();
}
