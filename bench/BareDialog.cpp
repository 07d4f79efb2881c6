// The floor routemill's start-up is measured against (scripts/bench-startup):
// Qt's application object and an empty dialog shown, nothing else.

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.show();
    return application.exec();
}
