#include "app/RoutemillApp.h"

#include "app/RoutemillDlg.h"

CRoutemillApp theApp;

bool CRoutemillApp::InitInstance()
{
    // No common controls, control containers or settings to set up here: the
    // toolkit brings its controls, and nothing reads or writes a setting.
    CRoutemillDlg dlg;
    dlg.DoModal();
    return false;
}
