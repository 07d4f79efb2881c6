// The route picture control on Win32 (CONTROL_PICTURE): an owner-drawn
// static control painted in the system colours, so that high contrast themes
// carry over. Land, legs, dots and marks are drawn with GDI+ and
// anti-aliased, the labels with GDI in the dialog's font; line widths and dot
// sizes grow with the screen's DPI. Its window text is the summary line, for
// screen readers.

#include "app/win32/Win32DialogHost.h"

// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/Contrast.h"
#include "route/RoutePicture.h"

namespace {

COLORREF Mix(COLORREF a, COLORREF b, double dShare)
{
    auto channel = [&](int nShift) {
        const double da = (a >> nShift) & 0xFF, db = (b >> nShift) & 0xFF;
        return static_cast<COLORREF>(std::lround(da + (db - da) * dShare)) << nShift;
    };
    return channel(0) | channel(8) | channel(16);
}

CRgbColour RgbOf(COLORREF colour)
{
    return RgbColourOfBytes(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The theme's highlight, made to stand out against sea and land alike
// (RouteColour), as the route, its dots and the ring of the chosen point.
COLORREF RouteColourOfTheme()
{
    const COLORREF sea = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const CRgbColour colour =
        RouteColour(RgbOf(GetSysColor(COLOR_HIGHLIGHT)), RgbOf(text), RgbOf(sea), RgbOf(Mix(sea, text, 0.12)));
    const auto channel = [](double d) { return static_cast<BYTE>(std::lround(std::clamp(d, 0.0, 1.0) * 255.0)); };
    return RGB(channel(colour.dRed), channel(colour.dGreen), channel(colour.dBlue));
}

Gdiplus::Color ToColor(COLORREF colour)
{
    return Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// GDI+ for this process: started when the first picture is painted, shut
// down at exit, once every picture is gone.
bool StartGdiplus()
{
    static const struct CSession {
        ULONG_PTR nToken = 0;
        bool bStarted = false;
        CSession()
        {
            const Gdiplus::GdiplusStartupInput input;
            bStarted = Gdiplus::GdiplusStartup(&nToken, &input, nullptr) == Gdiplus::Ok;
        }
        ~CSession()
        {
            if (bStarted)
                Gdiplus::GdiplusShutdown(nToken);
        }
    } session;
    return session.bStarted;
}

// A GDI object selected into a DC for a scope, then deleted.
class CSelected {
public:
    CSelected(HDC hDC, HGDIOBJ hObject) : m_hDC(hDC), m_hObject(hObject), m_hOld(SelectObject(hDC, hObject)) {}
    ~CSelected()
    {
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hObject);
    }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hObject;
    HGDIOBJ m_hOld;
};

// Land, legs, dots and the marks' rings, smooth, drawn straight into the
// pixels of a top-down 32-bit DIB of nWidth by nHeight; false when GDI+
// cannot draw.
bool PaintShapes(void* pPixels, int nWidth, int nHeight, const CRoutePicture& picture, double dDpiScale,
                 const std::function<Gdiplus::PointF(const CPicturePoint&)>& place)
{
    if (!StartGdiplus())
        return false;
    Gdiplus::Bitmap surface(nWidth, nHeight, nWidth * 4, PixelFormat32bppRGB, static_cast<BYTE*>(pPixels));
    Gdiplus::Graphics graphics(&surface);
    if (surface.GetLastStatus() != Gdiplus::Ok || graphics.GetLastStatus() != Gdiplus::Ok)
        return false;
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);

    const COLORREF sea = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF route = RouteColourOfTheme();
    const auto width = [&](double dPixels) { return static_cast<Gdiplus::REAL>(dPixels * dDpiScale); };

    // Land: every outline in one path, its holes left open.
    std::vector<Gdiplus::PointF> points;
    Gdiplus::GraphicsPath land(Gdiplus::FillModeAlternate);
    for (const auto& outline : picture.land) {
        if (outline.size() < 3)
            continue;
        points.clear();
        for (const CPicturePoint& point : outline)
            points.push_back(place(point));
        land.AddPolygon(points.data(), static_cast<INT>(points.size()));
    }
    const Gdiplus::SolidBrush landBrush(ToColor(Mix(sea, text, 0.12)));
    const Gdiplus::Pen coast(ToColor(Mix(sea, text, 0.35)), width(0.8));
    graphics.FillPath(&landBrush, &land);
    graphics.DrawPath(&coast, &land);

    // The legs, then the waypoints.
    Gdiplus::Pen leg(ToColor(route), width(2.0));
    leg.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
    leg.SetLineJoin(Gdiplus::LineJoinRound);
    for (const auto& line : picture.route) {
        points.clear();
        for (const CPicturePoint& point : line)
            points.push_back(place(point));
        if (points.size() >= 2)
            graphics.DrawLines(&leg, points.data(), static_cast<INT>(points.size()));
    }
    const Gdiplus::SolidBrush dotBrush(ToColor(route));
    const Gdiplus::REAL dot = width(2.5);
    for (const CPicturePoint& point : picture.dots) {
        const Gdiplus::PointF at = place(point);
        graphics.FillEllipse(&dotBrush, at.X - dot, at.Y - dot, 2 * dot, 2 * dot);
    }

    // Departure and destination in rings filled with the sea's colour;
    // findings in open rings of the text's colour.
    const Gdiplus::SolidBrush seaBrush(ToColor(sea));
    const Gdiplus::Pen endRing(ToColor(route), width(2.5));
    const Gdiplus::Pen findingRing(ToColor(text), width(2.5));
    for (const CPictureMark& mark : picture.marks) {
        const Gdiplus::PointF at = place(mark.at);
        if (mark.nKind == MARK_FINDING) {
            const Gdiplus::REAL radius = width(7.0);
            graphics.DrawEllipse(&findingRing, at.X - radius, at.Y - radius, 2 * radius, 2 * radius);
        } else {
            const Gdiplus::REAL radius = width(5.0);
            graphics.FillEllipse(&seaBrush, at.X - radius, at.Y - radius, 2 * radius, 2 * radius);
            graphics.DrawEllipse(&endRing, at.X - radius, at.Y - radius, 2 * radius, 2 * radius);
        }
    }
    return true;
}

// The waypoint chosen in the list, ringed at at over everything else: a
// wider ring in the route's colour on a halo of the sea's.
void PaintChosenRing(void* pPixels, int nWidth, int nHeight, Gdiplus::PointF at, double dDpiScale)
{
    if (!StartGdiplus())
        return;
    Gdiplus::Bitmap surface(nWidth, nHeight, nWidth * 4, PixelFormat32bppRGB, static_cast<BYTE*>(pPixels));
    Gdiplus::Graphics graphics(&surface);
    if (surface.GetLastStatus() != Gdiplus::Ok || graphics.GetLastStatus() != Gdiplus::Ok)
        return;
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const auto width = [&](double dPixels) { return static_cast<Gdiplus::REAL>(dPixels * dDpiScale); };
    const Gdiplus::REAL radius = width(11.0);
    const Gdiplus::Pen halo(ToColor(GetSysColor(COLOR_WINDOW)), width(6.0));
    const Gdiplus::Pen ring(ToColor(RouteColourOfTheme()), width(3.0));
    graphics.DrawEllipse(&halo, at.X - radius, at.Y - radius, 2 * radius, 2 * radius);
    graphics.DrawEllipse(&ring, at.X - radius, at.Y - radius, 2 * radius, 2 * radius);
}

// The picture on hDC, whose bitmap is a top-down 32-bit DIB with pixels at
// pPixels, in area: all of it; waypoint nMark ringed (-1: none).
void PaintPicture(HDC hDC, void* pPixels, const RECT& area, const CRoutePicture& picture, HFONT hFont, UINT nDpi,
                  int nMark)
{
    const COLORREF sea = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const int nWidth = area.right - area.left, nHeight = area.bottom - area.top;

    HBRUSH hSea = CreateSolidBrush(sea);
    FillRect(hDC, &area, hSea);
    DeleteObject(hSea);
    if (picture.nWidth <= 0 || picture.nHeight <= 0)
        return;

    // Scaled to cover the control, centred, as the Qt host does.
    const double dScale = std::max(nWidth / static_cast<double>(picture.nWidth),
                                   nHeight / static_cast<double>(picture.nHeight));
    const double dLeft = area.left + (nWidth - picture.nWidth * dScale) / 2;
    const double dTop = area.top + (nHeight - picture.nHeight * dScale) / 2;
    const auto place = [&](const CPicturePoint& point) {
        return Gdiplus::PointF(static_cast<Gdiplus::REAL>(dLeft + point.dX * dScale),
                               static_cast<Gdiplus::REAL>(dTop + point.dY * dScale));
    };
    GdiFlush();  // the sea in the pixels before GDI+ draws on them
    PaintShapes(pPixels, nWidth, nHeight, picture, nDpi / static_cast<double>(USER_DEFAULT_SCREEN_DPI), place);

    // The labels in bold on a halo of the sea's colour.
    LOGFONTW logFont{};
    GetObjectW(hFont ? hFont : GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    logFont.lfWeight = FW_BOLD;
    CSelected font(hDC, CreateFontIndirectW(&logFont));
    SetBkMode(hDC, TRANSPARENT);
    for (const CPictureMark& mark : picture.marks) {
        const Gdiplus::PointF at = place(mark.at);
        const std::wstring label = Widen(mark.strLabel);
        SetTextAlign(hDC, TA_BASELINE | (mark.bLabelEnds ? TA_RIGHT : TA_LEFT));
        const POINT labelAt{std::lround(at.X + mark.labelAt.dX - mark.at.dX),
                            std::lround(at.Y + mark.labelAt.dY - mark.at.dY)};
        SetTextColor(hDC, sea);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy)
                TextOutW(hDC, labelAt.x + dx, labelAt.y + dy, label.c_str(), static_cast<int>(label.size()));
        }
        SetTextColor(hDC, text);
        TextOutW(hDC, labelAt.x, labelAt.y, label.c_str(), static_cast<int>(label.size()));
    }

    if (nMark >= 0 && static_cast<std::size_t>(nMark) < picture.waypoints.size()
        && picture.waypoints[static_cast<std::size_t>(nMark)]) {
        GdiFlush();  // the labels in the pixels first
        PaintChosenRing(pPixels, nWidth, nHeight, place(*picture.waypoints[static_cast<std::size_t>(nMark)]),
                        nDpi / static_cast<double>(USER_DEFAULT_SCREEN_DPI));
    }
}

}  // namespace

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

std::string CWin32DialogHost::EmptyPictureText(int nID) const
{
    for (const CControlTemplate& control : m_template.controls)
        if (control.nID == nID && control.pszText)
            return control.pszText;
    return {};
}

void CWin32DialogHost::SetRoutePicture(int nID, const CRoutePicture* pPicture)
{
    m_routePictures[nID] = pPicture ? std::make_shared<const CRoutePicture>(*pPicture) : nullptr;
    if (HWND hControl = m_hWnd ? GetDlgItem(m_hWnd, nID) : nullptr) {
        SetWindowTextW(hControl, Widen(pPicture ? pPicture->measure.strSummary : EmptyPictureText(nID)).c_str());
        InvalidateRect(hControl, nullptr, FALSE);
    }
}

void CWin32DialogHost::SetRouteMark(int nID, int nWaypoint)
{
    m_routeMarks[nID] = nWaypoint;
    if (HWND hControl = m_hWnd ? GetDlgItem(m_hWnd, nID) : nullptr)
        InvalidateRect(hControl, nullptr, FALSE);
}

BOOL CWin32DialogHost::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    const auto it = m_routePictures.find(static_cast<int>(item.CtlID));
    if (item.CtlType != ODT_STATIC || it == m_routePictures.end())
        return FALSE;

    // Painted off screen, then copied in one go: no flicker. A DIB, so that
    // GDI+ draws into its pixels and GDI writes the labels over them.
    const RECT& area = item.rcItem;
    const int nWidth = area.right - area.left, nHeight = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = -nHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pPixels = nullptr;
    HBITMAP hBitmap = CreateDIBSection(item.hDC, &info, DIB_RGB_COLORS, &pPixels, nullptr, 0);
    if (!hBitmap) {
        FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    HDC hMemory = CreateCompatibleDC(item.hDC);
    HGDIOBJ hOldBitmap = SelectObject(hMemory, hBitmap);
    const RECT local{0, 0, nWidth, nHeight};
    if (it->second) {
        const auto mark = m_routeMarks.find(it->first);
        PaintPicture(hMemory, pPixels, local, *it->second,
                     reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), m_nDpi,
                     mark == m_routeMarks.end() ? -1 : mark->second);
    } else {
        // What to do, in the words of the template, where the route will be.
        FillRect(hMemory, &local, GetSysColorBrush(COLOR_BTNFACE));
        const std::wstring text = Widen(EmptyPictureText(it->first));
        RECT inside = local;
        HGDIOBJ hOldFont = SelectObject(hMemory, reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
        SetBkMode(hMemory, TRANSPARENT);
        SetTextColor(hMemory, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(hMemory, text.c_str(), static_cast<int>(text.size()), &inside,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(hMemory, hOldFont);
    }
    FrameRect(hMemory, &local, GetSysColorBrush(COLOR_BTNSHADOW));
    BitBlt(item.hDC, area.left, area.top, nWidth, nHeight, hMemory, 0, 0, SRCCOPY);
    SelectObject(hMemory, hOldBitmap);
    DeleteObject(hBitmap);
    DeleteDC(hMemory);
    return TRUE;
}
