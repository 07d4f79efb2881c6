// routemill-screenshot [--screen | --remembered] SAMPLE FILE.png: runs the
// dialog through Input File (SAMPLE, copied into a deep temporary folder so
// that the path line is elided), Output File and Convert, then saves a
// picture. Settings go to the temporary folder, never to the user's.
//
// Without an option the picture is the dialog alone; run it with
// QT_QPA_PLATFORM=offscreen where there is no display. With --screen the
// dialog is shown on the display, given time to be framed and placed by the
// window manager, and the picture is the whole screen; the frame's offset
// from the centre of the screen's work area is printed, and the input path
// line shows its tooltip. With --remembered a
// second dialog follows, as in a new run, and the picture is the whole screen
// with its Output File dialog open in the folder the first one used.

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
#include <QToolTip>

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
    const bool bRemembered = argc == 4 && std::strcmp(argv[1], "--remembered") == 0;
    if (argc != 3 && !bScreen && !bRemembered) {
        std::fputs("Usage: routemill-screenshot [--screen | --remembered] SAMPLE FILE.png\n", stderr);
        return 64;
    }
    const char* pszSample = argv[argc - 2];
    const char* pszPicture = argv[argc - 1];
    const QTemporaryDir temporary;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temporary.filePath(QStringLiteral("config"))));
    QApplication application(argc, argv);

    const QDir inputFolder(temporary.filePath(
        QStringLiteral("home/ann/Documents/Flight Simulator X Files/Saved flight plans from the last two years/Routes")));
    const QDir outputFolder(temporary.filePath(QStringLiteral("home/ann/Vantrel/Flight Plans")));
    const QString sample = QString::fromLocal8Bit(pszSample);
    const QString input = inputFolder.filePath(QFileInfo(sample).fileName());
    const QString output = outputFolder.filePath(QFileInfo(sample).completeBaseName() + QStringLiteral(".FP"));
    if (!temporary.isValid() || !inputFolder.mkpath(QStringLiteral(".")) || !outputFolder.mkpath(QStringLiteral("."))
        || !QFile::copy(sample, input)) {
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
    if (bRemembered) {
        host.hide();
        CRoutemillDlg nextRun;
        CQtDialogHost nextHost(nextRun, *FindDialogTemplate(nextRun.GetTemplateID()),
                               [&](QFileDialog& dialog, QString& path) {
                                   QTimer::singleShot(1500, &dialog, [&] {
                                       picture = dialog.screen()->grabWindow(0);
                                       dialog.reject();
                                   });
                                   return CQtDialogHost::execFileDialog(dialog, path);
                               });
        nextHost.show();
        Wait(500);
        static_cast<QPushButton*>(nextHost.dlgItem(IDC_OUTPUT_FILE))->click();
    } else if (bScreen) {
        Wait(1500);
        // The input path line's tooltip, as when the pointer rests on it.
        const QWidget* pathLine = host.dlgItem(IDC_INPUT_PATH);
        QToolTip::showText(pathLine->mapToGlobal(QPoint(pathLine->width() / 3, pathLine->height())),
                           pathLine->toolTip(), host.dlgItem(IDC_INPUT_PATH));
        Wait(500);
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
