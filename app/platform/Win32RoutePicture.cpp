// The route picture control on Win32 (CONTROL_PICTURE): an owner-drawn
// static control painted with GDI in the system colours, so that high
// contrast themes carry over. Its window text is the summary line, for
// screen readers.

#include "app/platform/Win32DialogHost.h"

#include <algorithm>
#include <cmath>

#include "route/RoutePicture.h"

namespace {

// Blends each 8-bit channel by itself: dShare 0 gives a, 1 gives b. White (255) towards black (0)
// at 0.12 gives 224.4, rounded to 224. dShare must stay between 0 and 1, or a channel would spill
// into its neighbour's bits.
COLORREF Mix(COLORREF a, COLORREF b, double dShare)
{
    auto channel = [&](int nShift) {
        const double da = (a >> nShift) & 0xFF, db = (b >> nShift) & 0xFF;
        return static_cast<COLORREF>(std::lround(da + (db - da) * dShare)) << nShift;
    };
    return channel(0) | channel(8) | channel(16);
}

// A GDI object selected into a DC for a scope, then deleted.
class CSelected {
public:
    // Takes ownership of hObject, so a stock or borrowed object must not be passed in.
    CSelected(HDC hDC, HGDIOBJ hObject) : m_hDC(hDC), m_hObject(hObject), m_hOld(SelectObject(hDC, hObject)) {}
    ~CSelected()
    {
        // The old object goes back first, because GDI does not delete a pen, brush or font
        // properly while a DC still has it selected.
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hObject);
    }
    // A copy would delete the same object twice.
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hObject;
    HGDIOBJ m_hOld;
};

// Paints from back to front, each layer covering the one before: sea, land, legs, waypoints, marks
// with labels. hFont is only read and stays the caller's.
void PaintPicture(HDC hDC, const RECT& area, const CRoutePicture& picture, HFONT hFont)
{
    const COLORREF sea = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF route = GetSysColor(COLOR_HIGHLIGHT);
    const int nWidth = area.right - area.left, nHeight = area.bottom - area.top;

    HBRUSH hSea = CreateSolidBrush(sea);
    FillRect(hDC, &area, hSea);
    DeleteObject(hSea);
    // A picture without a size leaves plain sea; going on would divide by zero below.
    if (picture.nWidth <= 0 || picture.nHeight <= 0)
        return;

    // Scaled to cover the control, centred, as the Qt host does.
    const double dScale = std::max(nWidth / static_cast<double>(picture.nWidth),
                                   nHeight / static_cast<double>(picture.nHeight));
    // The larger scale leaves no gap but may crop. A 200 by 100 picture in a 300 by 200 area gets
    // scale 2 and becomes 400 by 200, so dLeft is area.left - 50 and 50 pixels are lost on either
    // side.
    const double dLeft = area.left + (nWidth - picture.nWidth * dScale) / 2;
    const double dTop = area.top + (nHeight - picture.nHeight * dScale) / 2;
    auto place = [&](const CPicturePoint& point) {
        return POINT{static_cast<LONG>(std::lround(dLeft + point.dX * dScale)),
                     static_cast<LONG>(std::lround(dTop + point.dY * dScale))};
    };

    // Land, all outlines in one call.
    std::vector<POINT> points;
    // One entry per outline, telling PolyPolygon where each ends within the shared points array.
    std::vector<INT> counts;
    for (const auto& outline : picture.land) {
        for (const CPicturePoint& point : outline)
            points.push_back(place(point));
        counts.push_back(static_cast<INT>(outline.size()));
    }
    if (!counts.empty()) {
        CSelected pen(hDC, CreatePen(PS_SOLID, 1, Mix(sea, text, 0.35)));
        CSelected brush(hDC, CreateSolidBrush(Mix(sea, text, 0.12)));
        // With ALTERNATE, an outline lying inside another is left unfilled, as a hole in the land.
        SetPolyFillMode(hDC, ALTERNATE);
        PolyPolygon(hDC, points.data(), counts.data(), static_cast<int>(counts.size()));
    }

    // The legs, then the waypoints.
    {
        LOGBRUSH routeBrush{BS_SOLID, route, 0};
        CSelected pen(hDC, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 2, &routeBrush, 0,
                                        nullptr));
        for (const auto& line : picture.route) {
            // Emptied for each line, otherwise separate lines would be joined into one.
            points.clear();
            for (const CPicturePoint& point : line)
                points.push_back(place(point));
            Polyline(hDC, points.data(), static_cast<int>(points.size()));
        }
    }
    {
        CSelected pen(hDC, CreatePen(PS_SOLID, 1, route));
        CSelected brush(hDC, CreateSolidBrush(route));
        for (const CPicturePoint& dot : picture.dots) {
            const POINT at = place(dot);
            // Ellipse leaves out the right and bottom edges, hence + 3 against - 2: at x = 10 the
            // dot covers pixels 8 to 12, centred on the point.
            Ellipse(hDC, at.x - 2, at.y - 2, at.x + 3, at.y + 3);
        }
    }

    // Marks, and their labels in bold on a halo of the sea's colour.
    LOGFONTW logFont{};
    // Works on a copy of the font's description, so the bold weight does not touch the dialog's
    // own font.
    GetObjectW(hFont ? hFont : GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    logFont.lfWeight = FW_BOLD;
    CSelected font(hDC, CreateFontIndirectW(&logFont));
    SetBkMode(hDC, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    for (const CPictureMark& mark : picture.marks) {
        const POINT at = place(mark.at);
        const bool bFinding = mark.nKind == MARK_FINDING;
        const int nRadius = bFinding ? 7 : 5;
        {
            CSelected pen(hDC, CreatePen(PS_SOLID, 2, bFinding ? text : route));
            // Stock brushes are not ours to delete, so they are selected by hand rather than
            // through CSelected. The null brush lets the map show through a finding's ring; other
            // marks are filled with the sea's colour.
            HGDIOBJ hOldBrush = SelectObject(hDC, bFinding ? GetStockObject(NULL_BRUSH) : GetStockObject(DC_BRUSH));
            SetDCBrushColor(hDC, sea);
            Ellipse(hDC, at.x - nRadius, at.y - nRadius, at.x + nRadius + 1, at.y + nRadius + 1);
            SelectObject(hDC, hOldBrush);
        }
        const std::wstring label = Widen(mark.strLabel);
        SetTextAlign(hDC, TA_BASELINE | (mark.bLabelEnds ? TA_RIGHT : TA_LEFT));
        // The label's offset from its mark is not multiplied by dScale, so it stays the same in
        // pixels at any control size: a label 8 to the right in the picture is drawn 8 pixels to
        // the right.
        const POINT labelAt{at.x + static_cast<LONG>(std::lround(mark.labelAt.dX - mark.at.dX)),
                            at.y + static_cast<LONG>(std::lround(mark.labelAt.dY - mark.at.dY))};
        SetTextColor(hDC, sea);
        // Copies shifted by up to one pixel each way form the halo; the text proper must come
        // after them.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy)
                TextOutW(hDC, labelAt.x + dx, labelAt.y + dy, label.c_str(), static_cast<int>(label.size()));
        }
        SetTextColor(hDC, text);
        TextOutW(hDC, labelAt.x, labelAt.y, label.c_str(), static_cast<int>(label.size()));
    }
}

}  // namespace

// On false, nWidth and nHeight keep the caller's values.
bool CWin32DialogHost::GetControlSize(int nID, int& nWidth, int& nHeight) const
{
    HWND hControl = m_hWnd ? GetDlgItem(m_hWnd, nID) : nullptr;
    RECT client{};
    if (!hControl || !GetClientRect(hControl, &client))
        return false;
    nWidth = client.right - client.left;
    nHeight = client.bottom - client.top;
    return true;
}

void CWin32DialogHost::SetRoutePicture(int nID, const CRoutePicture* pPicture)
{
    // Stores a copy, so the caller may change or free its picture afterwards. Null still makes an
    // entry, by which OnDrawItem knows the control and paints it blank.
    m_routePictures[nID] = pPicture ? std::make_shared<const CRoutePicture>(*pPicture) : nullptr;
    if (HWND hControl = m_hWnd ? GetDlgItem(m_hWnd, nID) : nullptr) {
        SetWindowTextW(hControl, pPicture ? Widen(pPicture->measure.strSummary).c_str() : L"");
        // No erase is needed, since OnDrawItem covers the whole control.
        InvalidateRect(hControl, nullptr, FALSE);
    }
}

// FALSE for a control that SetRoutePicture was never called for.
BOOL CWin32DialogHost::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    const auto it = m_routePictures.find(static_cast<int>(item.CtlID));
    if (item.CtlType != ODT_STATIC || it == m_routePictures.end())
        return FALSE;

    // Painted off screen, then copied in one go: no flicker.
    const RECT& area = item.rcItem;
    const int nWidth = area.right - area.left, nHeight = area.bottom - area.top;
    HDC hMemory = CreateCompatibleDC(item.hDC);
    HBITMAP hBitmap = CreateCompatibleBitmap(item.hDC, nWidth, nHeight);
    HGDIOBJ hOldBitmap = SelectObject(hMemory, hBitmap);
    // The bitmap has its own origin, so painting starts at 0, 0 and only BitBlt uses the item's
    // position.
    const RECT local{0, 0, nWidth, nHeight};
    if (it->second) {
        PaintPicture(hMemory, local, *it->second, reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    } else {
        FillRect(hMemory, &local, GetSysColorBrush(COLOR_BTNFACE));
    }
    // Drawn last, so the picture cannot cover the frame.
    FrameRect(hMemory, &local, GetSysColorBrush(COLOR_BTNSHADOW));
    BitBlt(item.hDC, area.left, area.top, nWidth, nHeight, hMemory, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(hMemory, hOldBitmap);
    DeleteObject(hBitmap);
    DeleteDC(hMemory);
    return TRUE;
}
