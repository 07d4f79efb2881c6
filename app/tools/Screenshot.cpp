// routemill-screenshot SAMPLE FILE.png: runs the dialog through Input File
// (SAMPLE, copied to a temporary folder), Output File and Convert, then saves
// a picture of it. Run it with QT_QPA_PLATFORM=offscreen where there is no
// display.

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/RoutemillDlg.h"
#include "app/platform/QtDialogHost.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("Usage: routemill-screenshot SAMPLE FILE.png\n", stderr);
        return 64;
    }
    QApplication application(argc, argv);

    const QTemporaryDir folder;
    const QString sample = QString::fromLocal8Bit(argv[1]);
    const QString input = folder.filePath(QFileInfo(sample).fileName());
    const QString output = folder.filePath(QFileInfo(sample).completeBaseName() + QStringLiteral(".FP"));
    if (!folder.isValid() || !QFile::copy(sample, input)) {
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

    if (!host.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fputs("routemill-screenshot: cannot write the picture\n", stderr);
        return 1;
    }
    return 0;
}
