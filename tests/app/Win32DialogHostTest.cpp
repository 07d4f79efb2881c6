// The Win32 host with the real dialog in this process (under wine with a
// display in the Windows build's tests): the dialog runs modally on the test's
// thread while a second thread looks at the window and works it with the
// messages the window system would send.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "StatusTexts.h"
#include "TestFiles.h"
#include "app/RoutemillDlg.h"
#include "app/platform/Win32DialogHost.h"
#include "res/DialogTemplate.h"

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

// Runs dlg modally; once its window is up, script(hWnd) runs on another
// thread. The dialog is cancelled afterwards if the script left it open.
// Returns what DoModal returned.
int RunDialog(CDialog& dlg, const std::function<void(HWND)>& script)
{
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

RECT DialogUnitsRect(HWND hWnd, int x, int y, int cx, int cy)
{
    RECT rect{x, y, x + cx, y + cy};
    MapDialogRect(hWnd, &rect);
    return rect;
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
        EXPECT_FALSE(nStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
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
            if (control.nKind == CONTROL_LTEXT || control.nKind == CONTROL_LNOTE) {
                EXPECT_STREQ(className, L"Static");
                EXPECT_FALSE(nControlStyle & WS_TABSTOP);
                // A file name with "&" shows the "&".
                EXPECT_TRUE(nControlStyle & SS_NOPREFIX);
                const LONG_PTR nEllipsis = nControlStyle & SS_ELLIPSISMASK;
                EXPECT_EQ(nEllipsis, control.nKind == CONTROL_LNOTE             ? SS_ENDELLIPSIS
                                     : (control.nStyle & SS_PATHELLIPSIS) != 0 ? SS_PATHELLIPSIS
                                                                                : 0);
            } else if (control.nKind == CONTROL_PICTURE) {
                EXPECT_STREQ(className, L"Static");
                EXPECT_FALSE(nControlStyle & WS_TABSTOP);
                EXPECT_EQ(nControlStyle & SS_TYPEMASK, SS_OWNERDRAW);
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
        EXPECT_EQ(tabOrder, (std::vector<int>{IDOK, IDC_INPUT_FILE, IDC_OUTPUT_FILE, IDC_CONVERT}));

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
// in, and the conversion writes to a path in any script too.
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
        Click(hWnd, IDC_CONVERT);
        EXPECT_EQ(ItemText(hWnd, IDC_RESULT), kSuccess);
    });
    EXPECT_EQ(ReadFileBytes(strOutput), ReadTestData("xplane_worked_example.FP"));
}

TEST(Win32DialogHost, DroppedFileBecomesTheInputAndAFolderIsIgnored)
{
    CTempDir dir;
    const std::string strPlan = InDir(dir, std::string(kUnicodeName) + ".pln");
    WriteFileBytes(strPlan, ReadTestData("xplane_worked_example.fms"));
    const std::string strOther = dir.Path("other.txt");
    WriteFileBytes(strOther, "not a plan\n");

    CRoutemillDlg dlg;
    RunDialog(dlg, [&](HWND hWnd) {
        SetDlgItemTextW(hWnd, IDC_RESULT, L"earlier result");
        DropFiles(hWnd, {dir.Path("")});
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_PATH), "");
        EXPECT_EQ(ItemText(hWnd, IDC_INPUT_STATUS), kNoInput);
        EXPECT_EQ(ItemText(hWnd, IDC_RESULT), "earlier result");

        // Of several files, the first.
        DropFiles(hWnd, {strPlan, strOther});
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
        ASSERT_NE(hToolTip, nullptr);

        std::vector<int> tools;
        for (int i = 0; i < static_cast<int>(SendMessageW(hToolTip, TTM_GETTOOLCOUNT, 0, 0)); ++i) {
            TTTOOLINFOW toolInfo{};
            toolInfo.cbSize = sizeof toolInfo;
            SendMessageW(hToolTip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&toolInfo));
            tools.push_back(GetDlgCtrlID(reinterpret_cast<HWND>(toolInfo.uId)));
        }
        EXPECT_EQ(tools, (std::vector<int>{IDC_INPUT_PATH, IDC_OUTPUT_PATH, IDC_INPUT_REASON, IDC_RESULT_REASON}));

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
            EXPECT_EQ(WindowText(GetDlgItem(hBox, 0xFFFF)), "out.FP already exists.\nDo you want to replace it?");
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
