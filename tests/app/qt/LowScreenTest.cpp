// The dialog on a laptop's screen of 1280x800 at 2x scaling, which a window
// sees as 640x400 (offscreen-low-screen.json holds such a screen).

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "app/RoutemillDlg.h"
#include "app/qt/QtDialogHost.h"
#include "res/DialogTemplate.h"
#include "res/resource.h"

// The window fits the screen's work area: the picture and the waypoint list
// give up height, both still shown, with the lines under the picture between
// them and the navigation data line at the bottom.
TEST(LowScreen, TheWindowFitsAndThePictureGivesUpHeight)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    if (available.height() >= 500)
        GTEST_SKIP() << "needs QT_SCALE_FACTOR=2 and offscreen-low-screen.json, not " << available.height();
    CRoutemillDlg dlg;
    CQtDialogHost host(dlg, g_routemillDialog);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_LE(host.frameGeometry().height(), available.height());
    EXPECT_LE(host.minimumHeight(), host.height());
    const QRect picture = host.dlgItem(IDC_ROUTE_PICTURE)->geometry();
    const QRect summary = host.dlgItem(IDC_ROUTE_SUMMARY)->geometry();
    const QRect list = host.dlgItem(IDC_WAYPOINT_LIST)->geometry();
    const QRect navData = host.dlgItem(IDC_NAVDATA_TEXT)->geometry();
    EXPECT_GT(picture.height(), 20);
    EXPECT_GT(list.height(), 30);
    EXPECT_GE(summary.top(), picture.bottom());
    EXPECT_GE(list.top(), summary.bottom());
    EXPECT_GE(navData.top(), list.bottom());
    EXPECT_LE(navData.bottom(), host.height());
}
