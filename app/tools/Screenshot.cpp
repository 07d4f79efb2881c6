// routemill-screenshot [--screen] SAMPLE FILE.png: runs the dialog through
// Input File (SAMPLE, copied into a deep temporary folder so that the path
// line is elided), Output File and Convert, then saves a picture of it.
//
// Without --screen the picture is the dialog alone; run it with
// QT_QPA_PLATFORM=offscreen where there is no display. With --screen the
// dialog is shown on the display, given time to be framed and placed by the
// window manager, and the picture is the whole screen; the frame's offset
// from the centre of the screen's work area is printed.

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "app/RoutemillDlg.h"
#include "app/platform/QtDialogHost.h"

namespace {

void Wait(int nMilliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(nMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool bScreen = argc == 4 && std::strcmp(argv[1], "--screen") == 0;
    if (argc != 3 && !bScreen) {
        std::fputs("Usage: routemill-screenshot [--screen] SAMPLE FILE.png\n", stderr);
        return 64;
    }
    const char* pszSample = argv[argc - 2];
    const char* pszPicture = argv[argc - 1];
    QApplication application(argc, argv);

    const QTemporaryDir temporary;
    const QDir folder(temporary.filePath(QStringLiteral("home/ann/Documents/Flight Simulator X Files/Routes")));
    const QString sample = QString::fromLocal8Bit(pszSample);
    const QString input = folder.filePath(QFileInfo(sample).fileName());
    const QString output = folder.filePath(QFileInfo(sample).completeBaseName() + QStringLiteral(".FP"));
    if (!temporary.isValid() || !folder.mkpath(QStringLiteral(".")) || !QFile::copy(sample, input)) {
        std::fputs("routemill-screenshot: cannot copy the sample\n", stderr);
        return 1;
    }

    CRoutemillDlg dlg;
    CQtDialogHost host(dlg, *FindDialogTemplate(dlg.GetTemplateID()), [&](QFileDialog& dialog, QString& path) {
        path = dialog.acceptMode() == QFileDialog::AcceptOpen ? input : output;
        return true;
    });
    host.show();
    for (int nID : {IDC_INPUT_FILE, IDC_OUTPUT_FILE, IDC_CONVERT})
        static_cast<QPushButton*>(host.dlgItem(nID))->click();

    QPixmap picture;
    if (bScreen) {
        Wait(1500);
        const QRect frame = host.frameGeometry();
        const QPoint offset = frame.center() - host.screen()->availableGeometry().center();
        std::printf("frame %dx%d at %d,%d; centre offset %d,%d\n", frame.width(), frame.height(), frame.x(),
                    frame.y(), offset.x(), offset.y());
        picture = host.screen()->grabWindow(0);
    } else {
        picture = host.grab();
    }
    if (!picture.save(QString::fromLocal8Bit(pszPicture), "PNG")) {
        std::fputs("routemill-screenshot: cannot write the picture\n", stderr);
        return 1;
    }
    return 0;
}
