#include "app/RoutemillApp.h"

#include "app/RoutemillDlg.h"

CRoutemillApp theApp;

bool CRoutemillApp::InitInstance()
{
    // No common controls or control containers to set up here: the toolkit
    // brings its controls. The only settings, the folders the file dialogs
    // last opened, are kept by the window-system host.
    CRoutemillDlg dlg;
    dlg.m_strStartFile = m_strFileName;
    dlg.DoModal();
    return false;
}
