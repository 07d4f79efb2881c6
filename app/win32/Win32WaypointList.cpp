// The waypoint list on Win32 (CONTROL_LISTVIEW): a list-view control in
// report view, full-row selection, one row at a time. It holds no rows of
// its own (LVS_OWNERDATA): it asks for the cells it shows (LVN_GETDISPINFO),
// so that a plan of 100,000 waypoints fills it at once. A row with a note
// shows the open ring the picture draws around such a point, in the text's
// colour, before its name. Screen readers read it as a table (the list-view
// in report view, with its headings), named by the template's text.

#include "app/win32/Win32DialogHost.h"

// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>
#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace {

// The text of cell nColumn of row.
const std::string& CellText(const CWaypointRow& row, int nColumn)
{
    switch (nColumn) {
    case 0:
        return row.strName;
    case 1:
        return row.strLatitude;
    case 2:
        return row.strLongitude;
    case 3:
        return row.strLeg;
    case 4:
        return row.strSource;
    default:
        return row.strNote;
    }
}

constexpr int kColumnCount = static_cast<int>(std::size(kWaypointColumns));

// The least width of each column but the last, in dialog units: room for
// "N50°02.0'", "E008°34.2'", "1234.5" and a source such as "X-Plane 12
// (cycle 2401)".
constexpr int kColumnUnits[kColumnCount - 1] = {48, 44, 48, 36, 90};

// How many rows a column's width is measured over: the first ones.
constexpr std::size_t kMeasuredRows = 200;

// Names the list for screen readers as the template names it, whatever
// label lies before it (Dynamic Annotation; needs COM on this thread).
void NameForScreenReaders(HWND hList, const std::wstring& name)
{
    IAccPropServices* pServices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&pServices)))
        || !pServices)
        return;
    pServices->SetHwndPropStr(hList, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
    pServices->Release();
}

}  // namespace

void CWin32DialogHost::MakeRingImages()
{
    // The ring as the picture draws a finding's, at the list's scale: 16
    // pixels at 96 DPI, transparent around it.
    const int nSize = MulDiv(16, static_cast<int>(m_nDpi), USER_DEFAULT_SCREEN_DPI);
    HIMAGELIST hImages = ImageList_Create(nSize, nSize, ILC_COLOR32, 1, 0);
    if (!hImages)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = nSize;
    info.bmiHeader.biHeight = -nSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pPixels = nullptr;
    HBITMAP hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pPixels, nullptr, 0);
    if (hBitmap && pPixels) {
        std::fill_n(static_cast<DWORD*>(pPixels), nSize * nSize, 0);
        ULONG_PTR nToken = 0;
        const Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&nToken, &input, nullptr) == Gdiplus::Ok) {
            {
                Gdiplus::Bitmap ring(nSize, nSize, nSize * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(pPixels));
                Gdiplus::Graphics graphics(&ring);
                graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
                const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
                const double dScale = m_nDpi / static_cast<double>(USER_DEFAULT_SCREEN_DPI);
                const Gdiplus::Pen pen(Gdiplus::Color(255, GetRValue(text), GetGValue(text), GetBValue(text)),
                                       static_cast<Gdiplus::REAL>(2.0 * dScale));
                const auto radius = static_cast<Gdiplus::REAL>(5.0 * dScale);
                const auto centre = static_cast<Gdiplus::REAL>(nSize / 2.0);
                graphics.DrawEllipse(&pen, centre - radius, centre - radius, 2 * radius, 2 * radius);
            }
            Gdiplus::GdiplusShutdown(nToken);
        }
        ImageList_Add(hImages, hBitmap, nullptr);
    }
    if (hBitmap)
        DeleteObject(hBitmap);
    if (m_hRingImages)
        ImageList_Destroy(m_hRingImages);
    m_hRingImages = hImages;
}

void CWin32DialogHost::SetUpList(HWND hList, const CControlTemplate& control)
{
    if (!hList)
        return;
    const DWORD nExtended = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, nExtended, nExtended);
    SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hRingImages));
    for (int nColumn = 0; nColumn < kColumnCount; ++nColumn) {
        std::wstring heading = Widen(kWaypointColumns[nColumn]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
        // Leg lengths line up at their right.
        column.fmt = nColumn == 3 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.pszText = heading.data();
        column.iSubItem = nColumn;
        SendMessageW(hList, LVM_INSERTCOLUMNW, nColumn, reinterpret_cast<LPARAM>(&column));
    }
    SetColumnWidths(hList);
    NameForScreenReaders(hList, Widen(control.pszText));
}

void CWin32DialogHost::SetColumnWidths(HWND hList)
{
    // Each column as wide as its heading, its widest cell among the first
    // rows and its least width, whichever is widest; the note takes the rest.
    const auto it = m_waypointRows.find(GetDlgCtrlID(hList));
    HDC hDC = GetDC(hList);
    HGDIOBJ hOld = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hList, WM_GETFONT, 0, 0)));
    const auto textWidth = [&](const std::string& strText) {
        const std::wstring text = Widen(strText);
        SIZE size{};
        GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const int nPadding = MulDiv(16, static_cast<int>(m_nDpi), USER_DEFAULT_SCREEN_DPI);
    for (int nColumn = 0; nColumn + 1 < kColumnCount; ++nColumn) {
        int nWidth = std::max(MulDiv(kColumnUnits[nColumn], m_nBaseX, 4), textWidth(kWaypointColumns[nColumn]) + nPadding);
        if (it != m_waypointRows.end()) {
            const std::size_t nRows = std::min(kMeasuredRows, it->second.size());
            for (std::size_t i = 0; i < nRows; ++i)
                nWidth = std::max(nWidth, textWidth(CellText(it->second[i], nColumn)) + nPadding);
        }
        // The first column holds the ring too.
        if (nColumn == 0)
            nWidth += MulDiv(16, static_cast<int>(m_nDpi), USER_DEFAULT_SCREEN_DPI);
        SendMessageW(hList, LVM_SETCOLUMNWIDTH, nColumn, nWidth);
    }
    SelectObject(hDC, hOld);
    ReleaseDC(hList, hDC);
    SendMessageW(hList, LVM_SETCOLUMNWIDTH, kColumnCount - 1, LVSCW_AUTOSIZE_USEHEADER);
}

void CWin32DialogHost::SetWaypointRows(int nID, const std::vector<CWaypointRow>& rows)
{
    m_waypointRows[nID] = rows;
    HWND hList = m_hWnd ? GetDlgItem(m_hWnd, nID) : nullptr;
    if (!hList)
        return;
    m_bFillingList = true;
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    SendMessageW(hList, LVM_SETITEMCOUNT, rows.size(), 0);
    if (!rows.empty())
        SendMessageW(hList, LVM_ENSUREVISIBLE, 0, FALSE);
    m_bFillingList = false;
    SetColumnWidths(hList);
    InvalidateRect(hList, nullptr, TRUE);
}

BOOL CWin32DialogHost::OnListNotify(const CControlTemplate& control, NMHDR& header)
{
    const auto it = m_waypointRows.find(control.nID);
    const std::vector<CWaypointRow>* pRows = it == m_waypointRows.end() ? nullptr : &it->second;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        if (!pRows || item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= pRows->size())
            return FALSE;
        const CWaypointRow& row = (*pRows)[static_cast<std::size_t>(item.iItem)];
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const std::wstring text = Widen(CellText(row, item.iSubItem));
            const std::size_t nLength = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            std::wmemcpy(item.pszText, text.data(), nLength);
            item.pszText[nLength] = L'\0';
        }
        if (item.mask & LVIF_IMAGE)
            item.iImage = item.iSubItem == 0 && !row.strNote.empty() ? 0 : I_IMAGENONE;
        return TRUE;
    }
    case LVN_ODFINDITEMW: {
        // Typing a name's first letters goes to the next row of that name.
        auto& find = reinterpret_cast<NMLVFINDITEMW&>(header);
        if (!pRows || !(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz)
            break;
        const std::wstring wanted = find.lvfi.psz;
        const int nCount = static_cast<int>(pRows->size());
        for (int i = 0; i < nCount; ++i) {
            const int nRow = (std::max(find.iStart, 0) + i) % nCount;
            const std::wstring name = Widen((*pRows)[static_cast<std::size_t>(nRow)].strName);
            if (CompareStringOrdinal(name.c_str(), static_cast<int>(std::min(name.size(), wanted.size())),
                                     wanted.c_str(), static_cast<int>(wanted.size()), TRUE)
                == CSTR_EQUAL) {
                SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, nRow);
                return TRUE;
            }
        }
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, -1);
        return TRUE;
    }
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (m_bFillingList || !(change.uChanged & LVIF_STATE) || !((change.uOldState ^ change.uNewState) & LVIS_SELECTED))
            break;
        if (change.uNewState & LVIS_SELECTED) {
            m_dlg.OnItemSelected(control.nID, change.iItem);
        } else {
            // The row chosen before lets go; the new one, if any, follows.
            const auto nSelected = static_cast<int>(SendMessageW(header.hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
            if (nSelected < 0)
                m_dlg.OnItemSelected(control.nID, -1);
        }
        break;
    }
    default:
        break;
    }
    return FALSE;
}
