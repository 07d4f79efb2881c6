#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <commctrl.h>

#include "app/Dialog.h"
#include "text/WideText.h"
#include "res/DialogTemplate.h"
#include "route/WaypointList.h"

// A dialog's window on the Win32 API, built from its template as an
// in-memory extended dialog template: the dialog manager lays out the
// controls in dialog units, gives the tab order and the default button, and
// turns Escape and the close box into IDCANCEL. The font is the system's
// message font (Segoe UI 9 on current Windows) in place of the template's, so
// that the dialog looks like its neighbours; positions and sizes stay the
// template's dialog units of that font. When the window moves to a screen of
// another DPI (WM_DPICHANGED) the host scales font, controls and window
// itself, and works out again the tooltips' width and the path lines'
// ellipses.
//
// The dialog's texts are UTF-8; the host speaks UTF-16 to Windows. It opens
// centred on the work area of the screen the mouse is on; where that is too
// low for it (1366x768 at 150 %), the route picture and the waypoint list
// are made lower, each by its share, down to a strip, and what lies below
// them moves up. A template with resize rules makes a window that may grow
// (never below its template, or below what fits the screen): each control
// follows its rule (ResizeControl) at every step, and the dialog is told the
// new size (OnSize) once the user lets go, or at once when the window is
// maximized or restored. A list (CONTROL_LISTVIEW) is a list-view control in
// report view, its text its accessible name; it asks for the rows as they
// show, so that 100,000 are as quick as 10. Its file dialogs
// are the common item dialogs, a folder or a file asked for first where
// both may be chosen; its settings are values under
// HKCU\Software\Routemill\SECTION. Text lines with SS_PATHELLIPSIS show a long
// path with folders left out of its middle (the window system's own path
// ellipsis), note lines (CONTROL_LNOTE) are grey and lose their end to "...";
// both have their whole text as a tooltip. Note lines are read-only edits,
// so that their text can be selected and copied.
class CWin32DialogHost final : public IDialogHost {
public:
    CWin32DialogHost(CDialog& dlg, const CDialogTemplate& dlgTemplate, HINSTANCE hInstance);
    ~CWin32DialogHost() override;
    CWin32DialogHost(const CWin32DialogHost&) = delete;
    CWin32DialogHost& operator=(const CWin32DialogHost&) = delete;

    // Shows the dialog and returns once it has ended: IDOK or IDCANCEL; -1
    // when the window could not be made.
    int DoModal(HWND hWndOwner = nullptr);

    // The dialog window while it is up, else nullptr.
    HWND GetSafeHwnd() const { return m_hWnd; }

    // A dialog font: typeface, size in points, weight, italic, character set.
    struct CFont {
        std::wstring face;
        int nPointSize;
        int nWeight = FW_NORMAL;
        bool bItalic = false;
        BYTE nCharSet = DEFAULT_CHARSET;
    };
    // The system's message font (NONCLIENTMETRICS lfMessageFont), in points
    // at the system's DPI; the template's own font when it cannot be read.
    static CFont MessageFont(const CDialogTemplate& dlgTemplate);

    // The extended dialog template (DLGTEMPLATEEX and its items) for
    // dlgTemplate in font, in WORDs; its data() is DWORD-aligned.
    static std::vector<WORD> BuildTemplate(const CDialogTemplate& dlgTemplate, const CFont& font);
    // The window styles of a control of the template.
    static DWORD ControlStyle(const CControlTemplate& control);
    // The name a file dialog lists a filter under. Windows matches without
    // regard to case, so each pattern is named once, as strPatterns has it:
    // "Flight plans (*.pln *.PLN *.fms *.FMS)" with "*.pln;*.fms" becomes
    // "Flight plans (*.pln *.fms)". A name without "(" stays as it is.
    static std::string FilterLabel(const CFileFilter& filter);

    void SetControlText(int nID, const std::string& strText) override;
    std::string GetControlText(int nID) const override;
    bool ChooseFile(const CFileChoice& choice, std::string& strPath) override;
    bool ConfirmOverwrite(const std::string& strTitle, const std::string& strPath,
                          const std::string& strQuestion = std::string()) override;
    std::string GetProfileString(const std::string& strSection, const std::string& strEntry) const override;
    void WriteProfileString(const std::string& strSection, const std::string& strEntry,
                            const std::string& strValue) override;
    // The route picture control: Win32RoutePicture.cpp.
    bool GetControlSize(int nID, int& nWidth, int& nHeight) const override;
    void SetRoutePicture(int nID, const CRoutePicture* pPicture) override;
    void SetWaypointRows(int nID, const std::vector<CWaypointRow>& rows) override;
    void SetRouteMark(int nID, int nWaypoint) override;
    void SetClientSize(int nWidth, int nHeight) override;
    void EnableControl(int nID, bool bEnable) override;
    // What picture control nID says while it has no picture: its template's text.
    std::string EmptyPictureText(int nID) const;
    bool ShowInFolder(const std::string& strPath) override;
    void SetIcon(int nIconID) override;
    void DragAcceptFiles() override;
    void EndDialog(int nResult) override;
    // The progress over the result reason line, the lines in the picture's place (Win32BatchView.cpp).
    void ShowProgress(int nDone, int nTotal) override;
    void ShowResultLines(int nID, const std::vector<std::string>& lines) override;
    void PostTask(std::function<void()> fnTask) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void CreateToolTips();
    void SetToolTipWidth(HMONITOR hMonitor);
    void LoadIcons();
    // Takes height off the route picture when the window, with dialog units
    // of nBaseX by nBaseY pixels, would be higher than the work area of
    // hMonitor, and gives it back when it fits; places the controls and sizes
    // the window when that changes, or always with bPlaceAll.
    void FitToScreen(HMONITOR hMonitor, int nBaseX, int nBaseY, bool bPlaceAll = false);
    // The client area at the template's size, less what the screen took off, in pixels.
    SIZE BaseClientSize() const;
    // Every control where its rule puts it in a client area of cx by cy.
    void PlaceControls(int cx, int cy);
    // The batch's progress and lines over the controls they stand for.
    void PlaceBatchViews();
    // WM_COMMAND and WM_TIMER of the batch's views; false for others.
    bool OnBatchMessage(UINT nMessage, WPARAM wParam);
    // Gives the window a client area of cx by cy, no smaller than BaseClientSize().
    void SizeClientArea(int cx, int cy);
    // Tells the dialog the client area's size (OnSize), once it has started.
    void TellSize();
    void CentreOnScreen();
    void OnDpiChanged(UINT nDpi, const RECT& suggested);

    // The waypoint lists: columns, their widths, the note ring, the rows.
    void SetUpList(HWND hList, const CControlTemplate& control);
    void SetColumnWidths(HWND hList);
    void MakeRingImages();
    BOOL OnListNotify(const CControlTemplate& control, NMHDR& header);

    CDialog& m_dlg;
    const CDialogTemplate& m_template;
    HINSTANCE m_hInstance;
    HWND m_hWnd = nullptr;
    HWND m_hToolTip = nullptr;
    HWND m_hProgress = nullptr;     // the batch's progress bar and its Cancel; nullptr until shown
    HWND m_hProgressCancel = nullptr;
    HWND m_hResultLines = nullptr;  // the batch's lines
    int m_nResultLinesOver = 0;     // the control they are shown in the place of
    std::size_t m_nResultLinesShown = 0;  // how many it shows
    CFont m_font;                // the dialog's font
    UINT m_nDpi = USER_DEFAULT_SCREEN_DPI;  // of the screen the window is on
    int m_nPictureTrim = 0;      // dialog units taken off the picture's height to fit the screen
    int m_nListTrim = 0;         // and off the list's
    int m_nBaseX = 0;            // pixels of 4 dialog units across, at m_nDpi; 0 until laid out
    int m_nBaseY = 0;            // of 8 down
    bool m_bStarted = false;     // OnInitDialog has returned: sizes are told to the dialog
    bool m_bInSizeMove = false;  // the user is moving or sizing the window
    bool m_bSizeChanged = false; // and has changed its size
    int m_nQuiet = 0;            // > 0: sizes are not told (the host lays out, then tells once)
    HFONT m_hFont = nullptr;     // the font at m_nDpi once it changed; else the dialog manager's
    int m_nIconID = 0;  // 0: none set
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    std::wstring m_toolTipText;  // what the tooltip shows while it is up
    std::mutex m_taskMutex;
    std::deque<std::function<void()>> m_tasks;  // posted by PostTask, one kRunTaskMessage each

    // Paints an owner-drawn picture control; FALSE for any other.
    BOOL OnDrawItem(const DRAWITEMSTRUCT& item);
    std::map<int, std::shared_ptr<const CRoutePicture>> m_routePictures;  // by control id; null: none
    std::map<int, int> m_routeMarks;                       // by picture control id: the waypoint ringed
    std::map<int, std::vector<CWaypointRow>> m_waypointRows;  // by list control id
    bool m_bFillingList = false;  // SetWaypointRows at work: no OnItemSelected
    HIMAGELIST m_hRingImages = nullptr;  // the ring a row with a note shows, at m_nDpi
};
