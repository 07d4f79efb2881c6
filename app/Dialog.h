#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

struct CRoutePicture;
struct CWaypointRow;

// The little a dialog's logic needs from a window system, kept free of any
// toolkit so that tests can drive a dialog through a fake host. The host
// builds the window from the dialog's template in res/, calls OnInitDialog
// once the controls exist, OnCommand for each button click (and for Escape or
// the close box, as IDCANCEL), OnDropFiles for a dropped file, OnSize when
// the window was resized and OnItemSelected when a row of a list is chosen.

// One entry of a file dialog's list of types.
struct CFileFilter {
    std::string strName;      // "Flight plans (*.pln *.PLN *.fms *.FMS)", as the list shows it
    std::string strPatterns;  // "*.pln;*.fms": ";" between patterns, matched without regard
                              // to case; "*.*" means every file
};

// One file dialog: what the user is asked for and how files are offered.
struct CFileChoice {
    bool bOpenFileDialog;              // true: choose an existing file; false: name a file to save
    std::string strTitle;
    std::vector<CFileFilter> filters;  // the first is selected
    std::string strDefaultExt;         // ".FP": added to a name typed without an extension; empty: none
    bool bOverwritePrompt;             // saving: ask before an existing file is chosen
    std::string strInitialFolder;      // where the dialog opens; empty: the toolkit's choice
    std::string strFileName;           // the name proposed in the dialog; empty: none
    bool bFolderToo = false;           // opening: an existing folder may be chosen as well as a file
                                       // (strPath is then the folder); a host whose file dialog cannot
                                       // take both asks first which of the two is meant
    bool bFolderOnly = false;          // opening: a folder is chosen, not a file (strPath is the folder)
};

class IDialogHost {
public:
    virtual ~IDialogHost() = default;
    // Shows strText in text control nID exactly, as 8-bit text.
    virtual void SetControlText(int nID, const std::string& strText) = 0;
    // The text that text control nID shows.
    virtual std::string GetControlText(int nID) const = 0;
    // Runs a file dialog; false when it was cancelled, else strPath is the full path.
    virtual bool ChooseFile(const CFileChoice& choice, std::string& strPath) = 0;
    // Asks whether existing file strPath may be replaced, titled strTitle, No
    // being the default answer; true for Yes. The question is strQuestion
    // ("A.FP holds the route converted from A.fms. Replace it with the route
    // of B.fms?"); empty: the one a save dialog asks ("NAME already exists.
    // Do you want to replace it?").
    virtual bool ConfirmOverwrite(const std::string& strTitle, const std::string& strPath,
                                  const std::string& strQuestion = std::string()) = 0;
    // A setting kept across runs for this user; empty when none was written.
    virtual std::string GetProfileString(const std::string& strSection, const std::string& strEntry) const = 0;
    virtual void WriteProfileString(const std::string& strSection, const std::string& strEntry,
                                    const std::string& strValue) = 0;
    // The size of control nID in pixels; false when the host cannot tell.
    virtual bool GetControlSize(int nID, int& nWidth, int& nHeight) const = 0;
    // Shows pPicture in picture control nID, scaled to cover it; nullptr
    // empties the control. The host keeps its own copy.
    virtual void SetRoutePicture(int nID, const CRoutePicture* pPicture) = 0;
    // Shows rows in list control nID (CONTROL_LISTVIEW), one line each, in
    // the columns of kWaypointColumns (route/WaypointList.h), replacing what
    // it showed, with no row selected. A row with a note is marked as its
    // point is on the picture (MARK_FINDING). The host keeps its own copy.
    virtual void SetWaypointRows(int nID, const std::vector<CWaypointRow>& rows) = 0;
    // Marks waypoint nWaypoint (an index into the plan's waypoints, as the
    // rows are) on picture control nID with a ring of its own, drawn over the
    // picture's marks where the picture places it (CRoutePicture::waypoints); -1: no mark. The mark
    // stays across SetRoutePicture until changed; a waypoint that the picture
    // shown does not place (unusable, or past its end) is not marked.
    virtual void SetRouteMark(int nID, int nWaypoint) = 0;
    // Gives the window's client area this size in pixels (as OnSize tells it),
    // but never smaller than its template; called by OnInitDialog before the
    // window is first shown. A host that cannot resize ignores it.
    virtual void SetClientSize(int nWidth, int nHeight) = 0;
    // Lets button nID be pressed, or greys it out (and takes it out of the tab order).
    virtual void EnableControl(int nID, bool bEnable) = 0;
    // Opens the folder of file strPath in the desktop's file manager, the
    // file selected where the file manager can; false when none could be opened.
    virtual bool ShowInFolder(const std::string& strPath) = 0;
    // Makes icon resource nIconID the window's icon.
    virtual void SetIcon(int nIconID) = 0;
    // From now on a file dropped on the window reaches OnDropFiles.
    virtual void DragAcceptFiles() = 0;
    // Closes the window; the modal run returns nResult.
    virtual void EndDialog(int nResult) = 0;
    // Shows how far a task on a worker has come: nDone of nTotal, with a
    // Cancel button that reaches OnProgressCancelled. Shown only once the
    // task has lasted a moment (about half a second): a short one shows
    // nothing. nTotal 0: the task is over, nothing shown.
    virtual void ShowProgress(int nDone, int nTotal) = 0;
    // Shows lines, one result a line, as a text in the place of picture
    // control nID, over the picture; none: the picture again.
    virtual void ShowResultLines(int nID, const std::vector<std::string>& lines) = 0;
    // Runs fnTask on the window's thread once the messages already waiting
    // are handled. Callable from any thread while the window is up; a task
    // still waiting when the window goes is dropped without being run.
    virtual void PostTask(std::function<void()> fnTask) = 0;
};

// One data exchange: members to controls, or (bSaveAndValidate) back.
class CDataExchange {
public:
    CDataExchange(IDialogHost& host, bool bSaveAndValidate) : m_host(host), m_bSaveAndValidate(bSaveAndValidate) {}

    IDialogHost& m_host;
    bool m_bSaveAndValidate;
};

// Exchanges the text of control nIDC with value, in the direction of pDX.
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);

class CDialog;

// One row of a dialog's command table: a button id and its handler.
struct CCommandEntry {
    int nID;
    void (CDialog::*pfnHandler)();
};

// A command-table row for a handler of a dialog class derived from CDialog.
template <class TDialog>
constexpr CCommandEntry OnBnClicked(int nID, void (TDialog::*pfnHandler)())
{
    return {nID, static_cast<void (CDialog::*)()>(pfnHandler)};
}

// A modal dialog on a template of res/.
class CDialog {
public:
    explicit CDialog(int nIDTemplate) : m_nIDTemplate(nIDTemplate) {}
    virtual ~CDialog() = default;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    int GetTemplateID() const { return m_nIDTemplate; }

    // Shows the dialog and returns once it has ended, with IDOK or IDCANCEL.
    // Provided by the window-system host (QtDialogHost.cpp).
    int DoModal();

    // Called by the host: with itself once the window exists, with nullptr
    // when the window goes (after OnDestroy, while the host is still whole).
    void AttachHost(IDialogHost* pHost);
    // The controls exist: pushes the members. True: the host gives the focus
    // to the first tab stop.
    virtual bool OnInitDialog();
    // A click on button nID: its handler in the command table, else OnOK for
    // IDOK and OnCancel for IDCANCEL. False when nothing handles nID.
    bool OnCommand(int nID);
    // A file dropped on the window (after DragAcceptFiles); ignored here.
    virtual void OnDropFiles(const std::string& strPath);
    // What was dropped at once: files and folders, in the order given. Here
    // one file goes to OnDropFiles and anything else is ignored.
    virtual void OnDropPaths(const std::vector<std::string>& paths);
    // Cancel was clicked beside the progress of ShowProgress; ignored here.
    virtual void OnProgressCancelled();
    // The window's client area is now nWidth x nHeight pixels, its controls
    // in their new places and sizes (after a resize by the user, which a host
    // may report once it pauses, or a change of DPI); ignored here.
    virtual void OnSize(int nWidth, int nHeight);
    // Row nRow of list control nID is now the selected one (by the user:
    // a click or the keys); -1: none. Ignored here.
    virtual void OnItemSelected(int nID, int nRow);

protected:
    // Pulls the controls into the members, then ends the dialog with IDOK.
    virtual void OnOK();
    // Ends the dialog with IDCANCEL; pulls nothing.
    virtual void OnCancel();
    // The window is going: nothing may reach the host once this returns.
    virtual void OnDestroy();

    // false: members to controls; true: controls to members.
    void UpdateData(bool bSaveAndValidate = true);
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual std::span<const CCommandEntry> GetCommandMap() const;

    IDialogHost& Host() { return *m_pHost; }

private:
    int m_nIDTemplate;
    IDialogHost* m_pHost = nullptr;
};
