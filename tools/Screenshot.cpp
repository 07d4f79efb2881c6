// routemill-screenshot [OPTION...] FILE.png INPUT [OUTPUT]: shows the dialog,
// chooses INPUT with Input File and, when OUTPUT is given, OUTPUT with Output
// File and presses Convert, then saves a picture of the window with its
// frame. Needs a display with a window manager (Xvfb and openbox will do):
// the window is given time to be framed and placed first. The file dialogs
// are answered with the paths given and never shown; the paths are taken as
// they are, so that the picture shows the folders a user would have. Settings
// go to a temporary folder, never to the user's.
//
//   --whole-screen   the picture is the whole screen, and the frame's offset
//                    from the centre of the screen's work area is printed
//   --tooltip LINE   shows the tooltip of a line as when the pointer rests
//                    on it: input-path, input-reason or result-reason
//   --then INPUT2    afterwards chooses INPUT2 and presses Convert again; the
//                    picture is taken while the question about replacing
//                    OUTPUT is open, then the question is answered No
//   --size WxH       makes the window's client area W x H pixels first
//   --select ROW     selects row ROW (from 0) of the waypoint list, which
//                    rings its point on the picture
//   --drop-into DIR  drops INPUT (a folder, or a file) in place of choosing
//                    it, answers the folder dialog with DIR, and takes the
//                    picture MS milliseconds later (--wait MS; 2000 unless told)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include "app/RoutemillDlg.h"
#include "app/qt/QtDialogHost.h"
#include "app/qt/WaypointTable.h"

namespace {

const char kUsage[] =
    "Usage: routemill-screenshot [--whole-screen] [--tooltip input-path|input-reason|result-reason]\n"
    "                            [--then INPUT2] [--size WxH] [--select ROW] [--drop-into DIR [--wait MS]] [--dark]\n"
    "                            FILE.png INPUT [OUTPUT]\n"
    "       routemill-screenshot [--dark] --first-start FILE.png\n";

void Wait(int nMilliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(nMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen around the given windows' frames, or the whole screen.
QPixmap Picture(QScreen* screen, const QList<const QWidget*>& windows, bool bWholeScreen)
{
    const QPixmap whole = screen->grabWindow(0);
    if (bWholeScreen)
        return whole;
    QRect area;
    for (const QWidget* window : windows)
        area |= window->frameGeometry();
    return whole.copy(area.adjusted(-8, -8, 8, 8) & screen->geometry());
}

}  // namespace

int main(int argc, char** argv)
{
    bool bWholeScreen = false;
    std::string strTooltip;
    std::string strThen;
    int nWidth = 0, nHeight = 0;
    int nSelect = -1;
    std::string strDropInto;
    int nDropWait = 2000;
    bool bDark = false;        // a dark palette, as a dark desktop theme gives
    bool bFirstStart = false;  // the dialog as it opens, nothing chosen
    std::deque<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--whole-screen") == 0)
            bWholeScreen = true;
        else if (std::strcmp(argv[i], "--tooltip") == 0 && i + 1 < argc)
            strTooltip = argv[++i];
        else if (std::strcmp(argv[i], "--then") == 0 && i + 1 < argc)
            strThen = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc
                 && std::sscanf(argv[i + 1], "%dx%d", &nWidth, &nHeight) == 2)
            ++i;
        else if (std::strcmp(argv[i], "--select") == 0 && i + 1 < argc)
            nSelect = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--drop-into") == 0 && i + 1 < argc)
            strDropInto = argv[++i];
        else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            nDropWait = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--dark") == 0)
            bDark = true;
        else if (std::strcmp(argv[i], "--first-start") == 0)
            bFirstStart = true;
        else
            positional.emplace_back(argv[i]);
    }
    const std::map<std::string, int> tooltipLines = {
        {"input-path", IDC_INPUT_PATH}, {"input-reason", IDC_INPUT_REASON}, {"result-reason", IDC_RESULT_REASON}};
    if (positional.size() < (bFirstStart ? 1u : 2u) || positional.size() > 3 || (!strTooltip.empty() && !tooltipLines.contains(strTooltip))
        || (!strThen.empty() && positional.size() != 3)) {
        std::fputs(kUsage, stderr);
        return 64;
    }
    const QString picturePath = QString::fromLocal8Bit(positional.front());
    positional.pop_front();
    const bool bConvert = positional.size() == 2;
    if (!strThen.empty())
        positional.push_back(strThen);

    const QTemporaryDir temporary;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temporary.filePath(QStringLiteral("config"))));
    QApplication application(argc, argv);
    if (bDark) {
        // Fusion's dark colours, as a dark desktop theme sets them.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Highlight, QColor(0x3c, 0x3c, 0x3c));  // a grey highlight, as some dark themes have
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
        dark.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::ToolTipText, Qt::white);
        QApplication::setPalette(dark);
    }

    CRoutemillDlg dlg;
    CQtDialogHost host(dlg, *FindDialogTemplate(dlg.GetTemplateID()), [&](QFileDialog&, QString& path) {
        if (positional.empty())
            return false;
        path = QFile::decodeName(QByteArray::fromStdString(positional.front()));
        positional.pop_front();
        return true;
    });
    const auto click = [&](int nID) { static_cast<QPushButton*>(host.dlgItem(nID))->click(); };
    if (nWidth > 0 && nHeight > 0)
        host.SetClientSize(nWidth, nHeight);
    host.show();
    Wait(1500);

    if (bFirstStart) {
        // Nothing chosen: the dialog as it opens.
    } else if (!strDropInto.empty()) {
        const std::vector<std::string> dropped = {positional.front()};
        positional = {strDropInto};
        dlg.OnDropPaths(dropped);
        Wait(nDropWait);
    } else {
        click(IDC_INPUT_FILE);
    }
    if (bConvert) {
        click(IDC_OUTPUT_FILE);
        click(IDC_CONVERT);
    }
    Wait(500);  // for the lines to be drawn anew
    if (nSelect >= 0) {
        auto* table = static_cast<CWaypointTable*>(host.dlgItem(IDC_WAYPOINT_LIST));
        table->selectRow(nSelect);
        table->setFocus();
        Wait(300);
    }

    QPixmap picture;
    if (!strThen.empty()) {
        click(IDC_INPUT_FILE);
        QTimer::singleShot(1000, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            picture = Picture(host.screen(), {&host, box}, bWholeScreen);
            if (box)
                box->reject();
        });
        click(IDC_CONVERT);
    } else {
        QList<const QWidget*> windows = {&host};
        if (!strTooltip.empty()) {
            QWidget* line = host.dlgItem(tooltipLines.at(strTooltip));
            QToolTip::showText(line->mapToGlobal(QPoint(line->width() / 3, line->height())), line->toolTip(), line);
            Wait(500);
        }
        const QRect frame = host.frameGeometry();
        const QPoint offset = frame.center() - host.screen()->availableGeometry().center();
        std::printf("frame %dx%d at %d,%d; centre offset %d,%d\n", frame.width(), frame.height(), frame.x(),
                    frame.y(), offset.x(), offset.y());
        // The tooltip's window, when one is shown.
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits("QTipLabel"))
                windows << widget;
        }
        picture = Picture(host.screen(), windows, bWholeScreen);
    }
    if (picture.isNull() || !picture.save(picturePath, "PNG")) {
        std::fputs("routemill-screenshot: cannot write the picture\n", stderr);
        return 1;
    }
    return 0;
}
