// The Win32 host's part of a batch of dropped plans: a progress bar and
// Cancel in the place of the result reason line, shown once the batch has
// lasted a moment, and the batch's lines in the place of the picture.

#include <windows.h>

#include <commctrl.h>

#include "app/win32/Win32DialogHost.h"
#include "res/resource.h"
#include "text/WideText.h"

namespace {

// Adds up to three child windows to the dialog, each made when first needed and then kept, hidden
// or shown, for later batches. ShowProgress starts a timer at the beginning of a batch, and
// OnBatchMessage reveals the bar and Cancel when it fires. ShowResultLines covers another control
// with a read-only edit. PlaceBatchViews lays these windows over the controls they replace, whose
// rectangles still count while they are hidden, so it has to run again whenever the layout moves.
constexpr int kProgressId = 0x7E01;
// WM_COMMAND carries the control's ID in its low word, so this has to fit in 16 bits.
constexpr int kProgressCancelId = 0x7E02;
constexpr int kResultLinesId = 0x7E03;
// May equal kProgressId, since timer IDs and control IDs are never compared with each other.
constexpr UINT_PTR kProgressTimer = 0x7E01;
constexpr UINT kShowAfterMs = 400;

RECT ChildRect(HWND hWnd, HWND hChild)
{
    RECT rect{};
    GetWindowRect(hChild, &rect);
    // Maps the rectangle's two corners together from screen to client coordinates, which
    // SetWindowPos expects for a child.
    MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The child starts hidden, without WS_VISIBLE, and with no size: the caller places it and shows
// it. For a child window the menu argument carries its control ID.
HWND MakeChild(HWND hWnd, const wchar_t* pszClass, const wchar_t* pszText, DWORD nStyle, int nID)
{
    HWND hChild = CreateWindowExW(0, pszClass, pszText, WS_CHILD | nStyle, 0, 0, 0, 0, hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hChild, WM_SETFONT, SendMessageW(hWnd, WM_GETFONT, 0, 0), FALSE);
    return hChild;
}

void ShowProgressViews(HWND hWnd, HWND hProgress, HWND hCancel, bool bShow)
{
    ShowWindow(GetDlgItem(hWnd, IDC_RESULT_REASON), bShow ? SW_HIDE : SW_SHOW);
    ShowWindow(hProgress, bShow ? SW_SHOW : SW_HIDE);
    ShowWindow(hCancel, bShow ? SW_SHOW : SW_HIDE);
}

}  // namespace

void CWin32DialogHost::ShowProgress(int nDone, int nTotal)
{
    if (!m_hWnd)
        return;
    // A total of zero or less ends the batch. Stopping the timer matters when the batch took less
    // than kShowAfterMs and the bar is still waiting to appear.
    if (nTotal <= 0) {
        KillTimer(m_hWnd, kProgressTimer);
        if (m_hProgress)
            ShowProgressViews(m_hWnd, m_hProgress, m_hProgressCancel, false);
        return;
    }
    if (!m_hProgress) {
        m_hProgress = MakeChild(m_hWnd, PROGRESS_CLASSW, L"", 0, kProgressId);
        m_hProgressCancel = MakeChild(m_hWnd, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, kProgressCancelId);
        PlaceBatchViews();
    }
    SendMessageW(m_hProgress, PBM_SETRANGE32, 0, nTotal);
    SendMessageW(m_hProgress, PBM_SETPOS, nDone, 0);
    // Only the call with nDone 0 starts a batch: it makes Cancel usable again after an earlier
    // cancellation and starts the wait, unless the bar is already in view.
    if (nDone == 0) {
        EnableWindow(m_hProgressCancel, TRUE);
        if (!IsWindowVisible(m_hProgress))
            SetTimer(m_hWnd, kProgressTimer, kShowAfterMs, nullptr);
    }
}

void CWin32DialogHost::ShowResultLines(int nID, const std::vector<std::string>& lines)
{
    if (!m_hWnd)
        return;
    if (lines.empty()) {
        if (m_hResultLines) {
            // Brings back the control that the lines were covering, from the remembered ID rather
            // than from nID.
            ShowWindow(m_hResultLines, SW_HIDE);
            ShowWindow(GetDlgItem(m_hWnd, m_nResultLinesOver), SW_SHOW);
        }
        return;
    }
    if (!m_hResultLines) {
        m_hResultLines = MakeChild(m_hWnd, L"EDIT", L"",
                                   WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY
                                       | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                   kResultLinesId);
        SendMessageW(m_hResultLines, EM_SETLIMITTEXT, 0, 0);  // thousands of lines, not 32K characters
    }
    // Set before PlaceBatchViews below, which takes the edit's place from this control.
    m_nResultLinesOver = nID;
    // A batch adds one line at a time: only that one is added, at the end.
    const bool bOneMore = IsWindowVisible(m_hResultLines) && m_nResultLinesShown + 1 == lines.size();
    // With 3 lines shown and 4 passed, just the fourth is appended. After the edit was hidden the
    // count is out of date, but the visibility test then forces the whole text to be set.
    if (bOneMore) {
        const int nEnd = GetWindowTextLengthW(m_hResultLines);
        // An empty selection at the end makes EM_REPLACESEL insert there instead of replacing
        // text.
        SendMessageW(m_hResultLines, EM_SETSEL, nEnd, nEnd);
        SendMessageW(m_hResultLines, EM_REPLACESEL, FALSE,
                     reinterpret_cast<LPARAM>(Widen("\r\n" + lines.back()).c_str()));
    } else {
        std::string strText;
        for (const std::string& strLine : lines)
            strText += (strText.empty() ? "" : "\r\n") + strLine;
        SetWindowTextW(m_hResultLines, Widen(strText).c_str());
    }
    m_nResultLinesShown = lines.size();
    // The latest line in view.
    SendMessageW(m_hResultLines, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    SendMessageW(m_hResultLines, EM_SCROLLCARET, 0, 0);
    // Placed before it is shown, as a new edit still has no size.
    PlaceBatchViews();
    ShowWindow(GetDlgItem(m_hWnd, nID), SW_HIDE);
    ShowWindow(m_hResultLines, SW_SHOW);
}

void CWin32DialogHost::PlaceBatchViews()
{
    if (m_hProgress) {
        const RECT line = ChildRect(m_hWnd, GetDlgItem(m_hWnd, IDC_RESULT_REASON));
        // The line's place, a little higher, clear of the result line and of Convert.
        RECT button{0, 0, 50, 10};
        MapDialogRect(m_hWnd, &button);
        const int nGap = button.bottom / 4;
        SetWindowPos(m_hProgress, nullptr, line.left, line.top, line.right - line.left - button.right - nGap,
                     button.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(m_hProgressCancel, nullptr, line.right - button.right, line.top, button.right, button.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_hResultLines && m_nResultLinesOver) {
        const RECT place = ChildRect(m_hWnd, GetDlgItem(m_hWnd, m_nResultLinesOver));
        SetWindowPos(m_hResultLines, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Returns true for a message it has dealt with. OnMessage asks here first for WM_COMMAND, so a
// click on this Cancel does not reach the dialog's OnCommand.
bool CWin32DialogHost::OnBatchMessage(UINT nMessage, WPARAM wParam)
{
    if (nMessage == WM_TIMER && wParam == kProgressTimer) {
        // A window timer repeats until it is killed, and the bar needs to be revealed just once.
        KillTimer(m_hWnd, kProgressTimer);
        if (m_hProgress)
            ShowProgressViews(m_hWnd, m_hProgress, m_hProgressCancel, true);
        return true;
    }
    if (nMessage == WM_COMMAND && LOWORD(wParam) == kProgressCancelId && HIWORD(wParam) == BN_CLICKED) {
        EnableWindow(m_hProgressCancel, FALSE);  // the plan being converted is finished first
        m_dlg.OnProgressCancelled();
        return true;
    }
    return false;
}
