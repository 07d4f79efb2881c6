// The floor routemill's start-up is measured against (scripts/bench-startup):
// Qt's application object and an empty dialog shown, nothing else. With
// --text, the dialog holds one line of text, so that Qt starts its fonts as
// any dialog with a word in it must.

#include <cstring>

#include <QApplication>
#include <QDialog>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        new QLabel(QStringLiteral("FS9, FSX or X-Plane Flight Plan File"), &dialog);
    dialog.show();
    return application.exec();
}
