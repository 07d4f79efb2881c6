// The Win32 host with the real dialog in this process (under wine with a
// display in the Windows build's tests): the dialog runs modally on the test's
// thread while a second thread looks at the window and works it with the
// messages the window system would send.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <oleacc.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "StatusTexts.h"
#include "TestFiles.h"
#include "app/Contrast.h"
#include "app/RoutemillDlg.h"
#include "app/win32/Win32DialogControls.h"
#include "app/win32/Win32DialogHost.h"
#include "readers/DescribeRefusedInput.h"
#include "res/DialogTemplate.h"
#include "route/WaypointList.h"

namespace {

// A file name in three scripts, with a dash that is not ASCII either.
const char kUnicodeName[] = "Z\xC3\xBCrich\xE2\x80\x93Gen\xC3\xA8ve \xE6\x9D\xB1\xE4\xBA\xAC";

// name (UTF-8) in dir. CTempDir::Path goes through std::filesystem, which
// takes a char string for another code page on Windows.
std::string InDir(const CTempDir& dir, const std::string& name)
{
    return dir.Path("") + name;
}

// A visible dialog window of thread nThread other than hNot.
HWND FindDialogOf(DWORD nThread, HWND hNot = nullptr)
{
    struct {
        HWND hNot;
        HWND hFound;
    } search{hNot, nullptr};
    EnumThreadWindows(
        nThread,
        [](HWND hWnd, LPARAM lParam) {
            auto* pSearch = reinterpret_cast<decltype(search)*>(lParam);
            wchar_t className[16] = {};
            GetClassNameW(hWnd, className, 16);
            if (hWnd == pSearch->hNot || std::wstring(className) != L"#32770" || !IsWindowVisible(hWnd))
                return TRUE;
            pSearch->hFound = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// The message box the dialog hWnd shows next; nullptr when none comes.
HWND WaitForMessageBox(HWND hWnd)
{
    const DWORD nThread = GetWindowThreadProcessId(hWnd, nullptr);
    for (int nTry = 0; nTry < 500; ++nTry) {
        if (HWND hBox = FindDialogOf(nThread, hWnd))
            return hBox;
        Sleep(10);
    }
    return nullptr;
}

void WaitUntilGone(HWND hWnd)
{
    for (int nTry = 0; nTry < 500 && IsWindow(hWnd); ++nTry)
        Sleep(10);
}

std::string WindowText(HWND hWnd)
{
    wchar_t text[1024] = {};
    GetWindowTextW(hWnd, text, 1024);
    return Narrow(text);
}

// Forgets the size the dialog's window had when it was last closed.
void ForgetWindowSize()
{
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Routemill\\Window");
}

// Runs dlg modally; once its window is up, script(hWnd) runs on another
// thread. The dialog is cancelled afterwards if the script left it open.
// Returns what DoModal returned. The window opens at its template's size,
// unless bRememberedSize: at the size it had when last closed.
int RunDialog(CDialog& dlg, const std::function<void(HWND)>& script, bool bRememberedSize = false)
{
    if (!bRememberedSize)
        ForgetWindowSize();
    const DWORD nThread = GetCurrentThreadId();
    std::thread driver([&] {
        HWND hWnd = nullptr;
        for (int nTry = 0; nTry < 1000 && !hWnd; ++nTry) {
            hWnd = FindDialogOf(nThread);
            if (!hWnd)
                Sleep(10);
        }
        ASSERT_NE(hWnd, nullptr) << "the dialog did not come up";
        script(hWnd);
        if (IsWindow(hWnd))
            PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    const int nResult = dlg.DoModal();
    driver.join();
    return nResult;
}

std::string ItemText(HWND hWnd, int nID)
{
    wchar_t text[2048] = {};
    GetDlgItemTextW(hWnd, nID, text, 2048);
    return Narrow(text);
}

// The tooltip window of the dialog hWnd's thread; nullptr when it has none.
HWND ToolTipOf(HWND hWnd)
{
    HWND hToolTip = nullptr;
    EnumThreadWindows(
        GetWindowThreadProcessId(hWnd, nullptr),
        [](HWND hCandidate, LPARAM lParam) {
            wchar_t className[32] = {};
            GetClassNameW(hCandidate, className, 32);
            if (std::wstring(className) != TOOLTIPS_CLASSW)
                return TRUE;
            *reinterpret_cast<HWND*>(lParam) = hCandidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&hToolTip));
    return hToolTip;
}

// The route summary line once the dialog's worker has handed the picture
// back (30 seconds at most), no longer "Reading the route…".
std::string WaitForRoute(HWND hWnd)
{
    std::string strSummary = ItemText(hWnd, IDC_ROUTE_SUMMARY);
    for (int nTry = 0; nTry < 3000 && strSummary == "Reading the route…"; ++nTry) {
        Sleep(10);
        strSummary = ItemText(hWnd, IDC_ROUTE_SUMMARY);
    }
    return strSummary;
}

void Click(HWND hWnd, int nID)
{
    SendMessageW(GetDlgItem(hWnd, nID), BM_CLICK, 0, 0);
}

// What the dialog receives when Explorer drops paths on it.
void DropFiles(HWND hWnd, const std::vector<std::string>& paths)
{
    std::wstring list;
    for (const std::string& path : paths)
        list += Widen(path) + L'\0';
    list += L'\0';
    HGLOBAL hDrop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* pDropFiles = static_cast<DROPFILES*>(GlobalLock(hDrop));
    pDropFiles->pFiles = sizeof(DROPFILES);
    pDropFiles->fWide = TRUE;
    memcpy(pDropFiles + 1, list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(hDrop);
    // The dialog frees it (DragFinish).
    SendMessageW(hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0);
}

RECT ControlRectInDialog(HWND hWnd, int nID)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(hWnd, nID), &rect);
    MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Where the dialog manager puts a control of the template: its position and
// its size each mapped to pixels.
RECT DialogUnitsRect(HWND hWnd, int x, int y, int cx, int cy)
{
    RECT units{x, y, cx, cy};
    MapDialogRect(hWnd, &units);
    return {units.left, units.top, units.left + units.right, units.top + units.bottom};
}

std::string ToString(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right) + ","
           + std::to_string(rect.bottom);
}

}  // namespace

TEST(Win32DialogHost, WindowIsBuiltFromTheTemplateAndCentred)
{
    CRoutemillDlg dlg;
    RunDialog(dlg, [](HWND hWnd) {
        wchar_t caption[64] = {};
        GetWindowTextW(hWnd, caption, 64);
        EXPECT_EQ(Narrow(caption), g_routemillDialog.pszCaption);

        const LONG_PTR nStyle = GetWindowLongPtrW(hWnd, GWL_STYLE);
        const LONG_PTR nExStyle = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
        EXPECT_TRUE(nStyle & WS_SYSMENU);
        // It may grow, and be maximized.
        EXPECT_TRUE(nStyle & WS_THICKFRAME);
        EXPECT_TRUE(nStyle & WS_MAXIMIZEBOX);
        EXPECT_FALSE(nStyle & WS_MINIMIZEBOX);
        EXPECT_TRUE(nExStyle & WS_EX_APPWINDOW);
        EXPECT_TRUE(nExStyle & WS_EX_ACCEPTFILES);

        RECT client{};
        GetClientRect(hWnd, &client);
        EXPECT_EQ(ToString(client), ToString(DialogUnitsRect(hWnd, 0, 0, g_routemillDialog.cx, g_routemillDialog.cy)));

        // Every control where the template puts it, with its text and kind.
        for (const CControlTemplate& control : g_routemillDialog.controls) {
            SCOPED_TRACE(control.nID);
            HWND hControl = GetDlgItem(hWnd, control.nID);
            ASSERT_NE(hControl, nullptr);
            EXPECT_EQ(ToString(ControlRectInDialog(hWnd, control.nID)),
                      ToString(DialogUnitsRect(hWnd, control.x, control.y, control.cx, control.cy)));
            const LONG_PTR nControlStyle = GetWindowLongPtrW(hControl, GWL_STYLE);
            wchar_t className[16] = {};
            GetClassNameW(hControl, className, 16);
            if (control.nKind == CONTROL_LTEXT) {
                EXPECT_STREQ(className, L"Static");
                EXPECT_FALSE(nControlStyle & WS_TABSTOP);
                // A file name with "&" shows the "&".
                EXPECT_TRUE(nControlStyle & SS_NOPREFIX);
                const LONG_PTR nEllipsis = nControlStyle & SS_ELLIPSISMASK;
                EXPECT_EQ(nEllipsis, (control.nStyle & SS_PATHELLIPSIS) != 0 ? SS_PATHELLIPSIS : 0);
            } else if (control.nKind == CONTROL_LNOTE) {
                // Text to select and copy, that looks like the lines around it.
                EXPECT_STREQ(className, L"Edit");
                EXPECT_FALSE(nControlStyle & WS_TABSTOP);
                EXPECT_TRUE(nControlStyle & ES_READONLY);
                EXPECT_TRUE(nControlStyle & ES_AUTOHSCROLL);
                EXPECT_FALSE(nControlStyle & (WS_BORDER | ES_MULTILINE));
                EXPECT_FALSE(GetWindowLongPtrW(hControl, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
            } else if (control.nKind == CONTROL_PICTURE) {
                EXPECT_STREQ(className, L"Static");
                EXPECT_FALSE(nControlStyle & WS_TABSTOP);
                EXPECT_EQ(nControlStyle & SS_TYPEMASK, SS_OWNERDRAW);
            } else if (control.nKind == CONTROL_LISTVIEW) {
                // A table under its headings, one row at a time chosen, whole rows.
                EXPECT_STREQ(className, WC_LISTVIEWW);
                EXPECT_TRUE(nControlStyle & WS_TABSTOP);
                EXPECT_EQ(nControlStyle & LVS_TYPEMASK, LVS_REPORT);
                EXPECT_TRUE(nControlStyle & LVS_SINGLESEL);
                EXPECT_TRUE(nControlStyle & LVS_SHOWSELALWAYS);
                EXPECT_TRUE(SendMessageW(hControl, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
                EXPECT_EQ(WindowText(hControl), control.pszText);
            } else {
                EXPECT_STREQ(className, L"Button");
                EXPECT_TRUE(nControlStyle & WS_TABSTOP);
                EXPECT_EQ(ItemText(hWnd, control.nID), control.pszText);
                EXPECT_EQ((nControlStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON, control.nKind == CONTROL_DEFPUSHBUTTON);
            }
        }

        // Tab order is template order, starting at Exit, which has the focus.
        GUITHREADINFO threadInfo{};
        threadInfo.cbSize = sizeof threadInfo;
        GetGUIThreadInfo(GetWindowThreadProcessId(hWnd, nullptr), &threadInfo);
        EXPECT_EQ(threadInfo.hwndFocus, GetDlgItem(hWnd, IDOK));
        std::vector<int> tabOrder;
        HWND hItem = GetDlgItem(hWnd, IDOK);
        do {
            tabOrder.push_back(GetDlgCtrlID(hItem));
            hItem = GetNextDlgTabItem(hWnd, hItem, FALSE);
        } while (hItem && hItem != GetDlgItem(hWnd, IDOK) && tabOrder.size() < 10);
        EXPECT_EQ(tabOrder,
                  (std::vector<int>{IDOK, IDC_INPUT_FILE, IDC_OUTPUT_FILE, IDC_CONVERT, IDC_WAYPOINT_LIST, IDC_NAVDATA}));

        // Centred on the work area of its screen.
        RECT window{};
        GetWindowRect(hWnd, &window);
        MONITORINFO monitorInfo{};
        monitorInfo.cbSize = sizeof monitorInfo;
        GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitorInfo);
        const RECT& work = monitorInfo.rcWork;
        EXPECT_LE(std::abs((window.left - work.left) - (work.right - window.right)), 1);
        EXPECT_LE(std::abs((window.top - work.top) - (work.bottom - window.bottom)), 1);

        // The icon from the resources, in both sizes.
        EXPECT_NE(SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0), 0);

        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_STATUS), kNoInput);
    });
}

TEST(Win32DialogHost, ExitAndCancelEndTheDialog)
{
    struct {
        const char* pszHow;
        std::function<void(HWND)> end;
        int nResult;
    } const cases[] = {
        {"Exit button", [](HWND hWnd) { Click(hWnd, IDOK); }, IDOK},
        {"close box", [](HWND hWnd) { SendMessageW(hWnd, WM_CLOSE, 0, 0); }, IDCANCEL},
        {"Escape", [](HWND hWnd) { SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHow);
        CRoutemillDlg dlg;
        bool bEnded = false;
        EXPECT_EQ(RunDialog(dlg,
                            [&](HWND hWnd) {
                                c.end(hWnd);
                                // The modal loop destroys the window once the handler has returned.
                                for (int nTry = 0; nTry < 200 && IsWindow(hWnd); ++nTry)
                                    Sleep(10);
                                bEnded = !IsWindow(hWnd);
                            }),
                  c.nResult);
        EXPECT_TRUE(bEnded);
    }
}

// routemill.exe FILE: the file is the input, whatever script its name is
// in, its route (read on a worker) reaches the window through its message
// queue, and the conversion writes to a path in any script too.
TEST(Win32DialogHost, StartFileAndConversionWithAUnicodeName)
{
    CTempDir dir;
    const std::string strInput = InDir(dir, std::string(kUnicodeName) + ".pln");
    const std::string strOutput = InDir(dir, std::string(kUnicodeName) + " & co.FP");
    WriteFileBytes(strInput, ReadTestData("xplane_worked_example.fms"));

    CRoutemillDlg dlg;
    dlg.m_strStartFile = strInput;
    dlg.m_strOutputFile = strOutput;
    RunDialog(dlg, [&](HWND hWnd) {
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_PATH), strInput);
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_STATUS), kXPlaneDetected);
        const std::string strSummary = WaitForRoute(hWnd);
        EXPECT_EQ(strSummary.rfind("KSEA → KPDX · ", 0), 0u) << strSummary;
        Click(hWnd, IDC_CONVERT);
        EXPECT_EQ(ItemText(hWnd, IDC_RESULT), kSuccess);
    });
    EXPECT_EQ(ReadFileBytes(strOutput), ReadTestData("xplane_worked_example.FP"));
}

namespace {

// A dialog that keeps what was dropped on it and shows a batch's views as
// the dialog does: its lines in the picture's place, its progress.
class CDropRecorder final : public CRoutemillDlg {
public:
    void OnDropPaths(const std::vector<std::string>& paths) override
    {
        m_dropped = paths;
        Host().ShowResultLines(IDC_ROUTE_PICTURE, {"a.pln: Success! a.FP written", "b.FMS: Success! b.FP written"});
        Host().ShowProgress(0, 2);
    }
    void OnProgressCancelled() override { m_bCancelled = true; }

    std::vector<std::string> m_dropped;
    std::atomic<bool> m_bCancelled = false;
};

}  // namespace

// Several files and folders dropped at once reach the dialog whole, in
// order; a batch's lines take the picture's place, its progress shows after
// a moment, and its Cancel reaches the dialog.
TEST(Win32DialogHost, SeveralDroppedPathsReachTheDialogWithTheBatchViews)
{
    CTempDir dir;
    const std::string strPlan = InDir(dir, std::string(kUnicodeName) + ".pln");
    WriteFileBytes(strPlan, ReadTestData("xplane_worked_example.fms"));
    CreateDirectoryW(Widen(dir.Path("plans")).c_str(), nullptr);

    CDropRecorder dlg;
    RunDialog(dlg, [&](HWND hWnd) {
        DropFiles(hWnd, {strPlan, dir.Path("plans"), dir.Path("missing.pln")});
        EXPECT_EQ(dlg.m_dropped, (std::vector<std::string>{strPlan, dir.Path("plans")}));

        // The edit that is none of the template's controls (note lines are edits too).
        HWND hLines = nullptr;
        for (HWND hEdit = FindWindowExW(hWnd, nullptr, L"Edit", nullptr); hEdit && !hLines;
             hEdit = FindWindowExW(hWnd, hEdit, L"Edit", nullptr)) {
            const int nID = GetDlgCtrlID(hEdit);
            if (std::none_of(g_routemillDialog.controls.begin(), g_routemillDialog.controls.end(),
                             [nID](const CControlTemplate& control) { return control.nID == nID; }))
                hLines = hEdit;
        }
        ASSERT_NE(hLines, nullptr);
        EXPECT_TRUE(IsWindowVisible(hLines));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hWnd, IDC_ROUTE_PICTURE)));
        wchar_t text[256] = {};
        GetWindowTextW(hLines, text, 256);
        EXPECT_EQ(Narrow(text), "a.pln: Success! a.FP written\r\nb.FMS: Success! b.FP written");

        HWND hProgress = FindWindowExW(hWnd, nullptr, PROGRESS_CLASSW, nullptr);
        ASSERT_NE(hProgress, nullptr);
        // The timeout only guards against a hang.
        for (int nTry = 0; nTry < 6000 && !IsWindowVisible(hProgress); ++nTry)
            Sleep(10);
        EXPECT_TRUE(IsWindowVisible(hProgress));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hWnd, IDC_RESULT_REASON)));
        HWND hCancel = FindWindowExW(hWnd, nullptr, L"Button", L"Cancel");
        ASSERT_NE(hCancel, nullptr);
        SendMessageW(hCancel, BM_CLICK, 0, 0);
        EXPECT_TRUE(dlg.m_bCancelled);
        EXPECT_FALSE(IsWindowEnabled(hCancel));
    });
}

TEST(Win32DialogHost, DroppedFileBecomesTheInput)
{
    CTempDir dir;
    const std::string strPlan = InDir(dir, std::string(kUnicodeName) + ".pln");
    WriteFileBytes(strPlan, ReadTestData("xplane_worked_example.fms"));
    const std::string strOther = dir.Path("other.txt");
    WriteFileBytes(strOther, "not a plan\n");

    CRoutemillDlg dlg;
    RunDialog(dlg, [&](HWND hWnd) {
        SetDlgItemTextW(hWnd, IDC_RESULT, L"earlier result");
        DropFiles(hWnd, {strPlan});
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_PATH), strPlan);
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_STATUS), kXPlaneDetected);
        EXPECT_EQ(ItemText(hWnd, IDC_RESULT), "");

        DropFiles(hWnd, {strOther});
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_PATH), strOther);
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_STATUS), kInvalid);
    });
}

// The path lines and the note lines show their whole text as a tooltip; the
// other lines have none.
TEST(Win32DialogHost, PathAndNoteLinesHaveTheirWholeTextAsTooltip)
{
    CTempDir dir;
    const std::string strInput = InDir(dir, std::string(kUnicodeName) + ".pln");
    WriteFileBytes(strInput, ReadTestData("xplane_worked_example.fms"));

    CRoutemillDlg dlg;
    dlg.m_strStartFile = strInput;
    RunDialog(dlg, [&](HWND hWnd) {
        HWND hToolTip = ToolTipOf(hWnd);
        ASSERT_NE(hToolTip, nullptr);

        std::vector<int> tools;
        for (int i = 0; i < static_cast<int>(SendMessageW(hToolTip, TTM_GETTOOLCOUNT, 0, 0)); ++i) {
            TTTOOLINFOW toolInfo{};
            toolInfo.cbSize = sizeof toolInfo;
            SendMessageW(hToolTip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&toolInfo));
            tools.push_back(GetDlgCtrlID(reinterpret_cast<HWND>(toolInfo.uId)));
        }
        EXPECT_EQ(tools, (std::vector<int>{IDC_INPUT_PATH, IDC_OUTPUT_PATH, IDC_INPUT_REASON, IDC_RESULT_REASON,
                                           IDC_NAVDATA_TEXT}));

        // The text is asked for when the tip shows, so it follows the line.
        wchar_t text[1024] = {};
        TTTOOLINFOW toolInfo{};
        toolInfo.cbSize = sizeof toolInfo;
        toolInfo.hwnd = hWnd;
        toolInfo.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hWnd, IDC_INPUT_PATH));
        toolInfo.lpszText = text;
        SendMessageW(hToolTip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&toolInfo));
        EXPECT_EQ(Narrow(text), strInput);
    });
}

namespace {

std::string ClipboardText()
{
    std::string strText;
    if (!OpenClipboard(nullptr))
        return "(the clipboard did not open)";
    if (HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
        strText = Narrow(static_cast<const wchar_t*>(GlobalLock(hData)));
        GlobalUnlock(hData);
    }
    CloseClipboard();
    return strText;
}

// The contrast ratio of two colours, 1 to 21 (WCAG).
double Contrast(COLORREF a, COLORREF b)
{
    return ContrastRatio(RgbColourOfBytes(GetRValue(a), GetGValue(a), GetBValue(a)),
                         RgbColourOfBytes(GetRValue(b), GetGValue(b), GetBValue(b)));
}

}  // namespace

// The reason for a refused input can be selected and copied whole, as the
// mouse and Ctrl+C do, though it is too long for its line.
TEST(Win32DialogHost, ReasonLineCanBeSelectedAndCopiedWhole)
{
    CTempDir dir;
    const std::string strPlan = InDir(dir, "classic mac.pln");
    // Lines that end in CR alone: the reason quotes the start of the first.
    WriteFileBytes(strPlan, std::string(kUnicodeName) + " EGLL WOTAN MAYFIELD DOVER LFPG\rEGLL\rLFPG\r");

    CRoutemillDlg dlg;
    dlg.m_strStartFile = strPlan;
    RunDialog(dlg, [&](HWND hWnd) {
        ASSERT_EQ(ItemText(hWnd, IDC_INPUT_STATUS), kInvalid);
        const std::string strReason = ItemText(hWnd, IDC_INPUT_REASON);
        EXPECT_EQ(strReason, DescribeRefusedInput(strPlan));
        HWND hLine = GetDlgItem(hWnd, IDC_INPUT_REASON);
        HDC hDC = GetDC(hLine);
        HGDIOBJ hOld = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hLine, WM_GETFONT, 0, 0)));
        const std::wstring reason = Widen(strReason);
        SIZE size{};
        GetTextExtentPoint32W(hDC, reason.c_str(), static_cast<int>(reason.size()), &size);
        SelectObject(hDC, hOld);
        ReleaseDC(hLine, hDC);
        RECT client{};
        GetClientRect(hLine, &client);
        ASSERT_GT(size.cx, client.right) << "the reason fits its line: " << strReason;

        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        SendMessageW(hLine, EM_SETSEL, 0, -1);
        SendMessageW(hLine, WM_COPY, 0, 0);
        EXPECT_EQ(ClipboardText(), strReason);

        // Only text to read: typing changes nothing.
        SendMessageW(hLine, WM_CHAR, 'x', 0);
        SendMessageW(hLine, WM_CUT, 0, 0);
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_REASON), strReason);
    });
}

// The note lines read at 4.5:1 or more on the dialog's face: the theme's
// grey where it reads so, else taken towards the text colour.
TEST(Win32DialogHost, NoteLinesReadWellInEveryTheme)
{
    struct {
        const char* pszName;
        COLORREF face, grey, text;
        bool bGreyKept;
    } const rows[] = {
        {"light grey on light face, 3.9:1", RGB(0xef, 0xef, 0xef), RGB(0x7a, 0x7a, 0x7a), RGB(0, 0, 0), false},
        {"dark theme, dim grey", RGB(0x20, 0x20, 0x20), RGB(0x60, 0x60, 0x60), RGB(0xff, 0xff, 0xff), false},
        {"high contrast black", RGB(0, 0, 0), RGB(0x3f, 0xf2, 0x3f), RGB(0xff, 0xff, 0xff), true},
        {"high contrast white", RGB(0xff, 0xff, 0xff), RGB(0x60, 0x00, 0x00), RGB(0, 0, 0), true},
    };
    const INT elements[] = {COLOR_BTNFACE, COLOR_GRAYTEXT, COLOR_BTNTEXT};
    COLORREF saved[3];
    for (size_t i = 0; i < 3; ++i)
        saved[i] = GetSysColor(elements[i]);

    CRoutemillDlg dlg;
    RunDialog(dlg, [&](HWND hWnd) {
        HDC hDC = CreateCompatibleDC(nullptr);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.pszName);
            const COLORREF colours[] = {row.face, row.grey, row.text};
            ASSERT_TRUE(SetSysColors(3, elements, colours));
            for (const int nID : {IDC_INPUT_REASON, IDC_RESULT_REASON}) {
                SCOPED_TRACE(nID);
                // What the read-only edit asks for when it paints.
                SetTextColor(hDC, RGB(1, 2, 3));
                SendMessageW(hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                             reinterpret_cast<LPARAM>(GetDlgItem(hWnd, nID)));
                const COLORREF text = GetTextColor(hDC);
                EXPECT_EQ(GetBkColor(hDC), row.face);
                EXPECT_GE(Contrast(text, row.face), 4.5);
                EXPECT_EQ(text == row.grey, row.bGreyKept);
            }
        }
        DeleteDC(hDC);
    });
    SetSysColors(3, elements, saved);
}

// The route's findings and a reader's warnings are drawn in a red that reads
// at 4.5:1 on the face, in light, dark and high-contrast themes; the same
// lines holding no warning keep their colours.
TEST(Win32DialogHost, WarningsDrawnInTheWarningColour)
{
    struct {
        const char* pszName;
        COLORREF face, text;
    } const rows[] = {
        {"light", RGB(0xf0, 0xf0, 0xf0), RGB(0, 0, 0)},
        {"dark", RGB(0x20, 0x20, 0x20), RGB(0xff, 0xff, 0xff)},
        {"high contrast black", RGB(0, 0, 0), RGB(0xff, 0xff, 0xff)},
        {"high contrast white", RGB(0xff, 0xff, 0xff), RGB(0, 0, 0)},
    };
    const INT elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
    COLORREF saved[2];
    for (size_t i = 0; i < 2; ++i)
        saved[i] = GetSysColor(elements[i]);

    CRoutemillDlg dlg;
    RunDialog(dlg, [&](HWND hWnd) {
        HDC hDC = CreateCompatibleDC(nullptr);
        const auto askedColour = [&](int nID) {
            SetTextColor(hDC, RGB(1, 2, 3));
            SendMessageW(hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                         reinterpret_cast<LPARAM>(GetDlgItem(hWnd, nID)));
            return GetTextColor(hDC);
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.pszName);
            const COLORREF colours[] = {row.face, row.text};
            ASSERT_TRUE(SetSysColors(2, elements, colours));
            SetDlgItemTextW(hWnd, IDC_ROUTE_FINDINGS, L"Warning: waypoint 3 is 4000 km from its neighbours");
            SetDlgItemTextW(hWnd, IDC_RESULT_REASON, L"warning: the plan names no departure runway");
            for (const int nID : {IDC_ROUTE_FINDINGS, IDC_RESULT_REASON}) {
                SCOPED_TRACE(nID);
                const COLORREF warning = askedColour(nID);
                EXPECT_EQ(warning, WarningTextColour());
                EXPECT_GE(Contrast(warning, row.face), 4.5);
                EXPECT_GT(GetRValue(warning), GetGValue(warning) + 60);
            }
            SetDlgItemTextW(hWnd, IDC_ROUTE_FINDINGS, L"not a valid flight plan file");
            EXPECT_NE(askedColour(IDC_ROUTE_FINDINGS), WarningTextColour());  // the static's own
            SetDlgItemTextW(hWnd, IDC_RESULT_REASON, L"6 waypoints written to C:\\plans\\EGLL-LFPG.FP");
            EXPECT_EQ(askedColour(IDC_RESULT_REASON), QuietTextColour(IsHighContrast()));
        }
        DeleteDC(hDC);
    });
    SetSysColors(2, elements, saved);
}

// In a high-contrast theme GrayText is the colour of disabled controls: a
// reason, which is not disabled, takes the dialog's text colour, also where
// the grey would read well enough. (Wine cannot turn high contrast on: the
// colour is asked for as the dialog asks for it when the theme is on.)
TEST(Win32DialogHost, NoteLinesTakeTheTextColourInHighContrast)
{
    struct {
        const char* pszName;
        COLORREF face, grey, text;
    } const rows[] = {
        {"High Contrast Black", RGB(0, 0, 0), RGB(0x3f, 0xf2, 0x3f), RGB(0xff, 0xff, 0xff)},
        {"High Contrast White", RGB(0xff, 0xff, 0xff), RGB(0x60, 0x00, 0x00), RGB(0, 0, 0)},
        {"Aquatic", RGB(0x20, 0x20, 0x20), RGB(0xa6, 0xa6, 0xa6), RGB(0xff, 0xff, 0xff)},
    };
    const INT elements[] = {COLOR_BTNFACE, COLOR_GRAYTEXT, COLOR_BTNTEXT};
    COLORREF saved[3];
    for (size_t i = 0; i < 3; ++i)
        saved[i] = GetSysColor(elements[i]);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        const COLORREF colours[] = {row.face, row.grey, row.text};
        ASSERT_TRUE(SetSysColors(3, elements, colours));
        EXPECT_EQ(QuietTextColour(true), row.text);
        EXPECT_EQ(QuietTextColour(false), row.grey);
    }
    SetSysColors(3, elements, saved);
}

namespace {

// How many pixels of the control nID, as it paints itself, are of each colour.
std::map<COLORREF, int> PaintedColours(HWND hWnd, int nID)
{
    HWND hControl = GetDlgItem(hWnd, nID);
    RECT client{};
    GetClientRect(hControl, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pPixels = nullptr;
    HBITMAP hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pPixels, nullptr, 0);
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    SendMessageW(hControl, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hDC), PRF_CLIENT);
    GdiFlush();
    std::map<COLORREF, int> colours;
    const auto* pPixel = static_cast<const DWORD*>(pPixels);
    for (LONG i = 0; i < client.right * client.bottom; ++i) {
        const DWORD n = pPixel[i];
        ++colours[RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF)];
    }
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    DeleteObject(hBitmap);
    return colours;
}

}  // namespace

// The route picture takes its colours from the system's, so that a high
// contrast theme carries over: the sea in the window colour, the legs and
// dots in the highlight colour, the labels in the window's text colour.
namespace {

// The route's colour: the theme's highlight made to stand out against sea and land.
COLORREF RouteColourOfTheme()
{
    const auto rgb = [](COLORREF colour) { return RgbColourOfBytes(GetRValue(colour), GetGValue(colour), GetBValue(colour)); };
    const COLORREF sea = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const CRgbColour land = MixColours(rgb(sea), rgb(text), 0.12);
    const CRgbColour route = RouteColour(rgb(GetSysColor(COLOR_HIGHLIGHT)), rgb(text), rgb(sea),
                                         RgbColourOfBytes(static_cast<BYTE>(std::lround(land.dRed * 255)),
                                                          static_cast<BYTE>(std::lround(land.dGreen * 255)),
                                                          static_cast<BYTE>(std::lround(land.dBlue * 255))));
    const auto channel = [](double d) { return static_cast<BYTE>(std::lround(std::clamp(d, 0.0, 1.0) * 255.0)); };
    return RGB(channel(route.dRed), channel(route.dGreen), channel(route.dBlue));
}

}  // namespace

TEST(Win32DialogHost, RoutePictureIsPaintedInTheSystemColours)
{
    struct {
        const char* pszName;
        COLORREF window, text, highlight;
    } const rows[] = {
        {"light", RGB(0xff, 0xff, 0xff), RGB(0, 0, 0), RGB(0x00, 0x78, 0xd7)},
        {"high contrast black", RGB(0, 0, 0), RGB(0xff, 0xff, 0xff), RGB(0x1a, 0xeb, 0xff)},
        // A highlight as grey as the land: the route is drawn nearer the text colour.
        {"dark, a grey highlight", RGB(0x2a, 0x2a, 0x2a), RGB(0xff, 0xff, 0xff), RGB(0x3c, 0x3c, 0x3c)},
    };
    const INT elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT};
    COLORREF saved[3];
    for (size_t i = 0; i < 3; ++i)
        saved[i] = GetSysColor(elements[i]);

    CRoutemillDlg dlg;
    dlg.m_strStartFile = SamplePath("EGLL-LFPG.pln");
    RunDialog(dlg, [&](HWND hWnd) {
        EXPECT_EQ(WaitForRoute(hWnd).rfind("EGLL → LFPG · ", 0), 0u);
        EXPECT_EQ(WindowText(GetDlgItem(hWnd, IDC_ROUTE_PICTURE)), ItemText(hWnd, IDC_ROUTE_SUMMARY));
        for (const auto& row : rows) {
            SCOPED_TRACE(row.pszName);
            const COLORREF colours[] = {row.window, row.text, row.highlight};
            ASSERT_TRUE(SetSysColors(3, elements, colours));
            std::map<COLORREF, int> painted = PaintedColours(hWnd, IDC_ROUTE_PICTURE);
            int nPixels = 0;
            for (const auto& [colour, nCount] : painted)
                nPixels += nCount;
            // Mostly sea; the legs and the dots; the labels EGLL and LFPG.
            EXPECT_GT(painted[row.window], nPixels / 4);
            EXPECT_GT(painted[RouteColourOfTheme()], 100);
            EXPECT_GE(ContrastRatio(RgbColourOfBytes(GetRValue(RouteColourOfTheme()), GetGValue(RouteColourOfTheme()),
                                                     GetBValue(RouteColourOfTheme())),
                                    RgbColourOfBytes(GetRValue(row.window), GetGValue(row.window),
                                                     GetBValue(row.window))),
                      kMinGraphicContrast);
            EXPECT_GT(painted[row.text], 20);
        }
    });
    SetSysColors(3, elements, saved);
}

// Convert over the output of another input asks first, in the words of the
// save dialog, No being the default; the folder of a conversion is kept in
// the registry.
TEST(Win32DialogHost, ReplacingTheOutputOfAnotherInputAsksFirst)
{
    CTempDir dir;
    const std::string strFolder = InDir(dir, kUnicodeName);
    ASSERT_TRUE(CreateDirectoryW(Widen(strFolder).c_str(), nullptr));
    const std::string strXPlane = strFolder + "\\worked.fms";
    const std::string strFs9 = strFolder + "\\EGLL-LFPG.pln";
    const std::string strOutput = strFolder + "\\out.FP";
    WriteFileBytes(strXPlane, ReadTestData("xplane_worked_example.fms"));
    WriteFileBytes(strFs9, ReadFileBytes(SamplePath("EGLL-LFPG.pln")));

    CRoutemillDlg dlg;
    dlg.m_strStartFile = strXPlane;
    dlg.m_strOutputFile = strOutput;
    RunDialog(dlg, [&](HWND hWnd) {
        Click(hWnd, IDC_CONVERT);
        EXPECT_EQ(ItemText(hWnd, IDC_RESULT), kSuccess);
        DropFiles(hWnd, {strFs9});

        for (const int nAnswer : {IDNO, IDYES}) {
            SCOPED_TRACE(nAnswer == IDNO ? "No" : "Yes");
            PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDC_CONVERT, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(hWnd, IDC_CONVERT)));
            HWND hBox = WaitForMessageBox(hWnd);
            ASSERT_NE(hBox, nullptr) << "no question";
            EXPECT_EQ(WindowText(hBox), "Vantrel Output File");
            // Both plans named: the one out.FP holds and the one that would replace it.
            EXPECT_EQ(WindowText(GetDlgItem(hBox, 0xFFFF)),
                      "out.FP holds the route converted from worked.fms. Replace it with the route of EGLL-LFPG.pln?");
            EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(hBox, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
            PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(nAnswer, BN_CLICKED), 0);
            WaitUntilGone(hBox);
            // The handler has returned once the dialog answers again.
            SendMessageW(hWnd, WM_NULL, 0, 0);
            EXPECT_EQ(ReadFileBytes(strOutput), ReadTestData(nAnswer == IDNO ? "xplane_worked_example.FP"
                                                                              : "expected_EGLL-LFPG.FP"));
        }
        EXPECT_EQ(ItemText(hWnd, IDC_RESULT), kSuccess);
    });

    wchar_t folder[1024] = {};
    DWORD cbFolder = sizeof folder;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Routemill\\FileDialogs", L"SaveFolder", RRF_RT_REG_SZ,
                           nullptr, folder, &cbFolder),
              ERROR_SUCCESS);
    EXPECT_EQ(Narrow(folder), strFolder);
}

// The file dialog lists each pattern once: Windows matches without regard to case.
TEST(Win32DialogHost, FilterLabelNamesEachPatternOnce)
{
    struct {
        const char* pszName;
        CFileFilter filter;
        const char* pszLabel;
    } const rows[] = {
        {"both cases", {"Flight plans (*.pln *.PLN *.fms *.FMS)", "*.pln;*.fms"}, "Flight plans (*.pln *.fms)"},
        {"one pattern", {"FP Files (*.FP)", "*.FP"}, "FP Files (*.FP)"},
        {"every file", {"All Files (*.*)", "*.*"}, "All Files (*.*)"},
        {"no patterns named", {"Plans", "*.pln"}, "Plans"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(CWin32DialogHost::FilterLabel(row.filter), row.pszLabel);
    }
}

namespace {

LOGFONTW ControlFont(HWND hWnd, int nID)
{
    LOGFONTW logFont{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(hWnd, nID), WM_GETFONT, 0, 0)), sizeof logFont, &logFont);
    return logFont;
}

// The system's message font for this process, as NONCLIENTMETRICS gives it.
NONCLIENTMETRICSW Metrics()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

// The system's message font set to a size in points (and a typeface, unless
// null) for a scope; the earlier one is put back after it.
class CMessageFont {
public:
    CMessageFont(const wchar_t* pszFace, int nPoints) : m_saved(Metrics()), m_metrics(m_saved)
    {
        if (pszFace)
            wcscpy(m_metrics.lfMessageFont.lfFaceName, pszFace);
        HDC hScreen = GetDC(nullptr);
        m_metrics.lfMessageFont.lfHeight = -MulDiv(nPoints, GetDeviceCaps(hScreen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, hScreen);
        m_bSet = SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m_metrics, &m_metrics, 0);
    }
    ~CMessageFont()
    {
        if (m_bSet)
            SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m_saved, &m_saved, 0);
    }
    CMessageFont(const CMessageFont&) = delete;
    CMessageFont& operator=(const CMessageFont&) = delete;

    bool IsSet() const { return m_bSet; }
    const LOGFONTW& Font() const { return m_metrics.lfMessageFont; }

private:
    NONCLIENTMETRICSW m_saved;
    NONCLIENTMETRICSW m_metrics;
    bool m_bSet = false;
};

// Every text of the dialog whole in its control: a button's text with room
// for its frame, a line as high as its font's characters.
void ExpectNothingCutOff(HWND hWnd)
{
    HDC hDC = GetDC(hWnd);
    for (const CControlTemplate& control : g_routemillDialog.controls) {
        SCOPED_TRACE(control.nID);
        HWND hControl = GetDlgItem(hWnd, control.nID);
        HGDIOBJ hOld = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hControl, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(hDC, &metrics);
        RECT client{};
        GetClientRect(hControl, &client);
        EXPECT_GE(client.bottom, metrics.tmHeight);
        if (control.nKind == CONTROL_PUSHBUTTON || control.nKind == CONTROL_DEFPUSHBUTTON) {
            std::wstring text = Widen(control.pszText);
            std::erase(text, L'&');
            SIZE size{};
            GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &size);
            EXPECT_LE(size.cx + 4 * GetSystemMetrics(SM_CXEDGE), client.right) << Narrow(text);
        }
        SelectObject(hDC, hOld);
    }
    ReleaseDC(hWnd, hDC);
    // Every control inside the client area.
    RECT client{};
    GetClientRect(hWnd, &client);
    for (const CControlTemplate& control : g_routemillDialog.controls) {
        const RECT rect = ControlRectInDialog(hWnd, control.nID);
        EXPECT_LE(rect.right, client.right) << control.nID;
        EXPECT_LE(rect.bottom, client.bottom) << control.nID;
    }
}

}  // namespace

// The dialog takes the system's message font (Segoe UI 9 on current
// Windows), not the template's "MS Shell Dlg" 8, in the template's dialog
// units.
TEST(Win32DialogHost, DialogTakesTheSystemMessageFont)
{
    const CMessageFont messageFont(L"Segoe UI", 9);
    ASSERT_TRUE(messageFont.IsSet());

    CRoutemillDlg dlg;
    RunDialog(dlg, [&](HWND hWnd) {
        for (const CControlTemplate& control : g_routemillDialog.controls) {
            SCOPED_TRACE(control.nID);
            const LOGFONTW logFont = ControlFont(hWnd, control.nID);
            EXPECT_STREQ(logFont.lfFaceName, L"Segoe UI");
            EXPECT_EQ(logFont.lfHeight, messageFont.Font().lfHeight);
            EXPECT_EQ(ToString(ControlRectInDialog(hWnd, control.nID)),
                      ToString(DialogUnitsRect(hWnd, control.x, control.y, control.cx, control.cy)));
        }
        ExpectNothingCutOff(hWnd);
    });
}

// Each path line sits at the middle of the height of its button.
TEST(Win32DialogHost, PathLinesAreCentredOnTheirButtons)
{
    CRoutemillDlg dlg;
    RunDialog(dlg, [](HWND hWnd) {
        for (const auto& [nButton, nLine] : {std::pair{IDC_INPUT_FILE, IDC_INPUT_PATH}, {IDC_OUTPUT_FILE, IDC_OUTPUT_PATH}}) {
            SCOPED_TRACE(nLine);
            const RECT button = ControlRectInDialog(hWnd, nButton);
            const RECT line = ControlRectInDialog(hWnd, nLine);
            EXPECT_EQ(line.top - button.top, button.bottom - line.bottom);
        }
    });
}

namespace {

// Where Windows puts a window moved to a screen of nDpi: its client area
// client96 at 96 DPI, scaled. At the work area's top left, so that the window
// manager leaves the window where it is put.
RECT SuggestedRect(HWND hWnd, const RECT& client96, int nDpi)
{
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitorInfo);
    const RECT& work = monitorInfo.rcWork;
    return {work.left, work.top, work.left + MulDiv(client96.right, nDpi, 96), work.top + MulDiv(client96.bottom, nDpi, 96)};
}

LONG Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

}  // namespace

// Moved to a screen of another DPI, the dialog scales its font, controls and
// size with it, keeps every text whole, and works out its tooltips' width
// again; the path lines, drawn again at their new width, elide anew.
TEST(Win32DialogHost, DpiChangeScalesTheDialog)
{
    CRoutemillDlg dlg;
    RunDialog(dlg, [](HWND hWnd) {
        ExpectNothingCutOff(hWnd);
        const LONG nHeight96 = ControlFont(hWnd, IDOK).lfHeight;
        const RECT exit96 = ControlRectInDialog(hWnd, IDOK);
        const RECT path96 = ControlRectInDialog(hWnd, IDC_INPUT_PATH);
        RECT client96{};
        GetClientRect(hWnd, &client96);
        HWND hToolTip = ToolTipOf(hWnd);
        ASSERT_NE(hToolTip, nullptr);
        const LRESULT nTipWidth = SendMessageW(hToolTip, TTM_GETMAXTIPWIDTH, 0, 0);
        EXPECT_GT(nTipWidth, 0);

        for (const int nDpi : {144, 192}) {
            SCOPED_TRACE(nDpi);
            SendMessageW(hToolTip, TTM_SETMAXTIPWIDTH, 0, 1);
            const RECT suggested = SuggestedRect(hWnd, client96, nDpi);
            SendMessageW(hWnd, WM_DPICHANGED, MAKEWPARAM(nDpi, nDpi), reinterpret_cast<LPARAM>(&suggested));

            // The font and every length grow with the DPI, give or take rounding.
            EXPECT_NEAR(ControlFont(hWnd, IDOK).lfHeight, MulDiv(nHeight96, nDpi, 96), 1);
            for (const CControlTemplate& control : g_routemillDialog.controls)
                EXPECT_EQ(ControlFont(hWnd, control.nID).lfHeight, ControlFont(hWnd, IDOK).lfHeight) << control.nID;
            const RECT exit = ControlRectInDialog(hWnd, IDOK);
            EXPECT_NEAR(exit.left, MulDiv(exit96.left, nDpi, 96), 0.1 * exit.left);
            EXPECT_NEAR(exit.right - exit.left, MulDiv(exit96.right - exit96.left, nDpi, 96), 0.1 * (exit.right - exit.left));
            RECT client{};
            GetClientRect(hWnd, &client);
            EXPECT_NEAR(client.right, MulDiv(client96.right, nDpi, 96), 0.1 * client.right);
            RECT window{};
            GetWindowRect(hWnd, &window);
            EXPECT_EQ(window.left, suggested.left);
            EXPECT_EQ(window.top, suggested.top);
            ExpectNothingCutOff(hWnd);
            EXPECT_EQ(SendMessageW(hToolTip, TTM_GETMAXTIPWIDTH, 0, 0), nTipWidth);
            // The path line, which elides its path to its width when drawn,
            // is as wide as its place in the template at the new DPI.
            const RECT path = ControlRectInDialog(hWnd, IDC_INPUT_PATH);
            EXPECT_NEAR(path.right - path.left, MulDiv(path96.right - path96.left, nDpi, 96), 0.1 * (path.right - path.left));
        }
    });
}

// On a 1366x768 screen less its taskbar (the test's display), at 150 % and
// in a font as large as Windows' own there (Segoe UI 9 at 144 DPI: dialog
// units of 10 by 24 pixels), the dialog fits: the route picture and the
// waypoint list give up height, what lies below moves up, the other controls
// keep their places. Back at 100 % the picture has its height again.
TEST(Win32DialogHost, DialogFitsA1366x768ScreenAt150Percent)
{
    const CMessageFont messageFont(L"Segoe UI", 10);
    ASSERT_TRUE(messageFont.IsSet());

    CRoutemillDlg dlg;
    dlg.m_strStartFile = SamplePath("EGLL-LFPG.pln");
    RunDialog(dlg, [&](HWND hWnd) {
        MONITORINFO monitorInfo{};
        monitorInfo.cbSize = sizeof monitorInfo;
        GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitorInfo);
        const RECT work = monitorInfo.rcWork;
        ASSERT_EQ(ToString(work), "0,0 1366,728") << "run on a 1366x768 screen with a 40-pixel taskbar "
                                                      "(ROUTEMILL_SCREEN, ROUTEMILL_TASKBAR of scripts/with-display)";
        RECT window96{}, client96{};
        GetWindowRect(hWnd, &window96);
        GetClientRect(hWnd, &client96);
        const RECT picture96 = ControlRectInDialog(hWnd, IDC_ROUTE_PICTURE);
        EXPECT_EQ(ToString(picture96), ToString(DialogUnitsRect(hWnd, 7, 120, 406, 108)));

        const RECT suggested = SuggestedRect(hWnd, client96, 144);
        SendMessageW(hWnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        // The font is no smaller than Windows' own at 150 %.
        HDC hDC = GetDC(hWnd);
        HGDIOBJ hOld = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(hWnd, IDOK), WM_GETFONT, 0, 0)));
        TEXTMETRICW textMetrics{};
        GetTextMetricsW(hDC, &textMetrics);
        SIZE letters{};
        GetTextExtentPoint32W(hDC, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
        SelectObject(hDC, hOld);
        ReleaseDC(hWnd, hDC);
        ASSERT_GE((letters.cx / 26 + 1) / 2, 10);
        ASSERT_GE(textMetrics.tmHeight, 24);

        RECT window{};
        GetWindowRect(hWnd, &window);
        EXPECT_LE(window.right - window.left, 1366);
        EXPECT_LE(Height(window), 728);
        EXPECT_GE(window.top, work.top);
        EXPECT_LE(window.bottom, work.bottom);
        ExpectNothingCutOff(hWnd);
        // Only the picture and the list are lower, each keeping a strip: of
        // the route, and the list's headings with a row.
        const RECT picture = ControlRectInDialog(hWnd, IDC_ROUTE_PICTURE);
        EXPECT_LT(Height(picture), MulDiv(Height(picture96), 144, 96));
        EXPECT_GE(Height(picture), 2 * textMetrics.tmHeight);
        const RECT list = ControlRectInDialog(hWnd, IDC_WAYPOINT_LIST);
        EXPECT_GE(Height(list), 2 * textMetrics.tmHeight);
        EXPECT_GE(list.top, ControlRectInDialog(hWnd, IDC_ROUTE_FINDINGS).bottom);
        EXPECT_GE(ControlRectInDialog(hWnd, IDC_NAVDATA).top, list.bottom);
        // The summary right under it, as before.
        const RECT summary = ControlRectInDialog(hWnd, IDC_ROUTE_SUMMARY);
        EXPECT_GE(summary.top, picture.bottom);
        EXPECT_LE(summary.top - picture.bottom, textMetrics.tmHeight / 2);

        // Back on a screen at 100 %: the dialog as it was.
        const RECT back = SuggestedRect(hWnd, client96, 96);
        SendMessageW(hWnd, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
        GetWindowRect(hWnd, &window);
        EXPECT_EQ(window.right - window.left, window96.right - window96.left);
        EXPECT_EQ(Height(window), Height(window96));
        EXPECT_EQ(Height(ControlRectInDialog(hWnd, IDC_ROUTE_PICTURE)), Height(picture96));
    });
}

// A dialog too high for its screen as the template has it (here in a large
// message font, as with Windows' larger text) opens whole on the screen, with
// a lower picture.
TEST(Win32DialogHost, DialogOpensFittingAScreenTooLowForIt)
{
    const CMessageFont messageFont(nullptr, 15);
    ASSERT_TRUE(messageFont.IsSet());

    CRoutemillDlg dlg;
    dlg.m_strStartFile = SamplePath("EGLL-LFPG.pln");
    RunDialog(dlg, [&](HWND hWnd) {
        MONITORINFO monitorInfo{};
        monitorInfo.cbSize = sizeof monitorInfo;
        GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitorInfo);
        const RECT& work = monitorInfo.rcWork;
        // Too high for the screen as the template has it.
        ASSERT_GT(Height(DialogUnitsRect(hWnd, 0, 0, g_routemillDialog.cx, g_routemillDialog.cy)), Height(work));

        RECT window{};
        GetWindowRect(hWnd, &window);
        EXPECT_GE(window.top, work.top);
        EXPECT_LE(window.bottom, work.bottom);
        ExpectNothingCutOff(hWnd);
        const RECT picture = ControlRectInDialog(hWnd, IDC_ROUTE_PICTURE);
        EXPECT_LT(Height(picture), Height(DialogUnitsRect(hWnd, 7, 120, 406, 108)));
        // The controls above the picture where the template puts them.
        EXPECT_EQ(ToString(ControlRectInDialog(hWnd, IDC_CONVERT)), ToString(DialogUnitsRect(hWnd, 7, 99, 170, 14)));
    });
}

namespace {

std::string CellText(HWND hList, int nRow, int nColumn)
{
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(hList, LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
    return Narrow(text);
}

void SelectRow(HWND hList, int nRow)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = nRow >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    SendMessageW(hList, LVM_SETITEMSTATE, nRow >= 0 ? nRow : -1, reinterpret_cast<LPARAM>(&item));
}

int SelectedRow(HWND hList)
{
    return static_cast<int>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Pixels of the route's colour on the picture.
int HighlightPixels(HWND hWnd)
{
    return PaintedColours(hWnd, IDC_ROUTE_PICTURE)[RouteColourOfTheme()];
}

}  // namespace

// The list holds the plan's waypoints, one row each under the six headings;
// choosing a row rings its point on the picture, choosing none takes the
// ring away.
TEST(Win32DialogHost, WaypointListShowsThePlanAndChoosingARowRingsItsPoint)
{
    CRoutemillDlg dlg;
    dlg.m_strStartFile = SamplePath("EGLL-LFPG.pln");
    RunDialog(dlg, [&](HWND hWnd) {
        WaitForRoute(hWnd);
        HWND hList = GetDlgItem(hWnd, IDC_WAYPOINT_LIST);
        HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
        ASSERT_EQ(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0), 6);
        for (int nColumn = 0; nColumn < 6; ++nColumn) {
            wchar_t heading[64] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = heading;
            item.cchTextMax = 64;
            SendMessageW(hHeader, HDM_GETITEMW, nColumn, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(Narrow(heading), kWaypointColumns[nColumn]);
            // Each heading readable in its column.
            RECT column{};
            SendMessageW(hHeader, HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&column));
            EXPECT_GT(column.right - column.left, 20) << nColumn;
        }

        const int nRows = static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
        ASSERT_GE(nRows, 3);
        EXPECT_EQ(CellText(hList, 0, 0), "EGLL");
        EXPECT_EQ(CellText(hList, nRows - 1, 0), "LFPG");
        EXPECT_EQ(CellText(hList, 0, 1).rfind("N51°", 0), 0u) << CellText(hList, 0, 1);
        EXPECT_EQ(CellText(hList, 0, 3), "");  // no leg before the first
        EXPECT_NE(CellText(hList, 1, 3), "");
        EXPECT_EQ(CellText(hList, 1, 4), "plan");
        EXPECT_EQ(SelectedRow(hList), -1);

        const int nUnmarked = HighlightPixels(hWnd);
        SelectRow(hList, 1);
        EXPECT_EQ(SelectedRow(hList), 1);
        EXPECT_GT(HighlightPixels(hWnd), nUnmarked);
        SelectRow(hList, -1);
        EXPECT_EQ(HighlightPixels(hWnd), nUnmarked);

        // Another plan empties the choice and its ring.
        SelectRow(hList, 1);
        DropFiles(hWnd, {SamplePath("EGLL-LFPG.pln")});
        WaitForRoute(hWnd);
        EXPECT_EQ(SelectedRow(hList), -1);
        EXPECT_EQ(HighlightPixels(hWnd), nUnmarked);
    });
}

// A plan of 100,000 waypoints fills the list: the rows are asked for as
// they show.
TEST(Win32DialogHost, WaypointListTakesAHundredThousandRows)
{
    CTempDir dir;
    const std::string strInput = dir.Path("large.fms");
    std::string text = "I\n3 version\n1\n100000\n";
    for (int i = 0; i < 100000; ++i)
        text += (i == 0 || i == 99999 ? "1 APT" : "11 WPT") + std::to_string(i) + " 0 47.165833 -122.452500\n";
    WriteFileBytes(strInput, text);

    CRoutemillDlg dlg;
    dlg.m_strStartFile = strInput;
    RunDialog(dlg, [&](HWND hWnd) {
        WaitForRoute(hWnd);
        HWND hList = GetDlgItem(hWnd, IDC_WAYPOINT_LIST);
        EXPECT_TRUE(GetWindowLongPtrW(hList, GWL_STYLE) & LVS_OWNERDATA);
        ASSERT_EQ(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), 100000);
        EXPECT_EQ(CellText(hList, 0, 0), "APT0");
        EXPECT_EQ(CellText(hList, 54321, 0), "WPT54321");
        SelectRow(hList, 99999);
        SendMessageW(hList, LVM_ENSUREVISIBLE, 99999, FALSE);
        EXPECT_EQ(SelectedRow(hList), 99999);
        EXPECT_EQ(CellText(hList, 99999, 0), "APT99999");
    });
}

// Made larger, the window moves and grows each control by its rule (the
// controls above the picture stay as they are; the picture and the list
// take the room), never gets smaller than its template, and opens at that
// size the next time. In a small font, so that the screen has room for it.
TEST(Win32DialogHost, WindowGrowsByTheRulesAndReopensAtItsSize)
{
    const CMessageFont messageFont(nullptr, 6);
    ASSERT_TRUE(messageFont.IsSet());
    CRoutemillDlg dlg;
    dlg.m_strStartFile = SamplePath("EGLL-LFPG.pln");
    RECT grownClient{};
    RunDialog(dlg, [&](HWND hWnd) {
        WaitForRoute(hWnd);
        RECT window{}, client{};
        GetWindowRect(hWnd, &window);
        GetClientRect(hWnd, &client);
        MINMAXINFO limits{};
        SendMessageW(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
        EXPECT_EQ(limits.ptMinTrackSize.y, Height(window));

        std::map<int, RECT> before;
        for (const CControlTemplate& control : g_routemillDialog.controls)
            before[control.nID] = ControlRectInDialog(hWnd, control.nID);

        // Dragged larger by the frame, as the user does it.
        constexpr int nExtraWidth = 200, nExtraHeight = 160;
        SendMessageW(hWnd, WM_ENTERSIZEMOVE, 0, 0);
        SetWindowPos(hWnd, nullptr, 0, 0, window.right - window.left + nExtraWidth, Height(window) + nExtraHeight,
                     SWP_NOMOVE | SWP_NOZORDER);
        SendMessageW(hWnd, WM_EXITSIZEMOVE, 0, 0);
        GetClientRect(hWnd, &grownClient);
        ASSERT_EQ(grownClient.right, client.right + nExtraWidth);
        ASSERT_EQ(grownClient.bottom, client.bottom + nExtraHeight);
        for (const CControlTemplate& control : g_routemillDialog.controls) {
            SCOPED_TRACE(control.nID);
            const RECT& at = before[control.nID];
            const CControlRect place = ResizeControl(control, {at.left, at.top, at.right - at.left, Height(at)},
                                                     nExtraWidth, nExtraHeight);
            EXPECT_EQ(ToString(ControlRectInDialog(hWnd, control.nID)),
                      ToString(RECT{place.x, place.y, place.x + place.cx, place.y + place.cy}));
        }
        // The controls above the picture where they were.
        for (const int nID : {IDOK, IDC_INPUT_FILE, IDC_OUTPUT_FILE, IDC_INPUT_PATH, IDC_CONVERT, IDC_RESULT})
            EXPECT_EQ(ToString(ControlRectInDialog(hWnd, nID)), ToString(before[nID])) << nID;
        const RECT picture = ControlRectInDialog(hWnd, IDC_ROUTE_PICTURE);
        EXPECT_EQ(Height(picture), Height(before[IDC_ROUTE_PICTURE]) + nExtraHeight / 2);
        EXPECT_EQ(Height(ControlRectInDialog(hWnd, IDC_WAYPOINT_LIST)),
                  Height(before[IDC_WAYPOINT_LIST]) + nExtraHeight / 2);
        // The dialog drew the route anew for the larger picture.
        EXPECT_EQ(WaitForRoute(hWnd).rfind("EGLL", 0), 0u);
    });

    // Reopened, at the size it was closed at.
    CRoutemillDlg again;
    RunDialog(
        again,
        [&](HWND hWnd) {
            RECT client{};
            GetClientRect(hWnd, &client);
            EXPECT_EQ(ToString(client), ToString(grownClient));
        },
        true);
    wchar_t width[32] = {};
    DWORD cbWidth = sizeof width;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Routemill\\Window", L"Width", RRF_RT_REG_SZ, nullptr, width,
                           &cbWidth),
              ERROR_SUCCESS);
    EXPECT_EQ(Narrow(width), std::to_string(grownClient.right));
}

// IAccessible's interface id, spelled here: mingw-w64's libuuid and liboleacc both define it.
constexpr GUID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Screen readers find the list by its name, the template's text, not by a
// label before it (there is none).
TEST(Win32DialogHost, WaypointListIsNamedForScreenReaders)
{
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CRoutemillDlg dlg;
    RunDialog(dlg, [&](HWND hWnd) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IAccessible* pAccessible = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(GetDlgItem(hWnd, IDC_WAYPOINT_LIST), static_cast<DWORD>(OBJID_CLIENT),
                                             kIAccessible, reinterpret_cast<void**>(&pAccessible)),
                  S_OK);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(pAccessible->get_accName(self, &name), S_OK);
        EXPECT_EQ(Narrow(name ? name : L""), "Waypoints");
        SysFreeString(name);
        // The table's rows and columns are Windows' own list-view proxy's
        // to tell (wine has none), from the list-view's report view.
        pAccessible->Release();
        CoUninitialize();
    });
    if (SUCCEEDED(hrCom))
        CoUninitialize();
}
