// routemill-icon FOLDER: writes the application icon into FOLDER as a hicolor
// theme tree. routemill-icon --installer FOLDER: writes the Windows
// installer's pictures into FOLDER (see InstallerPictures below). The picture is a flight route on a rounded blue square: a dashed
// track leaves a departure ring, passes a waypoint diamond and ends at a small
// aircraft heading on along it.
//   FOLDER/hicolor/scalable/apps/org.routemill.Routemill.svg
//   FOLDER/hicolor/NxN/apps/org.routemill.Routemill.png   N = 16 ... 256
// 32 px and up are drawn from the same shapes as the SVG. At 16 and 24 px a
// drawing scaled down blurs the dashes and the aircraft into a smudge, so
// those two are drawn pixel by pixel below.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr int kSize = 32;  // the drawing's own units: one pixel at 32 px
constexpr int kDrawnSizes[] = {32, 48, 64, 128, 256};
const char kIconName[] = "org.routemill.Routemill";

const char kSky[] = "#2a6fb0";
const char kEdge[] = "#1b4a78";
const char kWhite[] = "#ffffff";
const char kYellow[] = "#ffd23f";

// The rounded square.
constexpr double kCorner = 5.0;

// The track, as route maps draw a flight: one arc from the departure to the
// destination, dashed. The aircraft flies at its top, heading east.
constexpr QPointF kTrack[] = {{6.5, 24.5}, {9, 7.8}, {23, 7.8}, {25.5, 24.5}};
constexpr double kTrackWidth = 2.0;
constexpr double kDash = 2.5;
constexpr double kGap = 2.0;

// The departure: a white ring.
constexpr double kDepartureRadius = 3.0;
constexpr double kDepartureRing = 1.5;

// The destination waypoint: a yellow diamond with a dark rim.
constexpr double kWaypointRadius = 3.5;  // centre to corner

// The aircraft seen from above, nose up, centred on (0, 0); the right half,
// nose to tail, mirrored for the left. Scaled, and turned to head east.
constexpr QPointF kAircraftHalf[] = {
    {0, -7.0},   {0.75, -6.6}, {1.15, -5.6}, {1.15, -1.9}, {6.6, 1.5}, {6.6, 2.9}, {1.15, 1.2},
    {1.15, 4.4}, {3.3, 5.9},   {3.3, 7.0},   {0.5, 6.4},   {0, 6.9},
};
constexpr double kAircraftScale = 0.85;
constexpr double kAircraftHeading = 90.0;  // degrees, clockwise from north
// At the top of the track, its fuselage on whole pixels at 32 px.
constexpr QPointF kAircraftCentre = {16, 12};
// Below this size the aircraft's rim blurs it: it goes without.
constexpr int kAircraftRimFrom = 48;

QPolygonF Aircraft()
{
    QPolygonF polygon;
    for (const QPointF& point : kAircraftHalf)
        polygon << point;
    for (int i = int(std::size(kAircraftHalf)) - 2; i > 0; --i)
        polygon << QPointF(-kAircraftHalf[i].x(), kAircraftHalf[i].y());
    return polygon;
}

QPolygonF Waypoint()
{
    const QPointF centre = kTrack[3];
    return QPolygonF({centre + QPointF(0, -kWaypointRadius), centre + QPointF(kWaypointRadius, 0),
                      centre + QPointF(0, kWaypointRadius), centre + QPointF(-kWaypointRadius, 0)});
}

std::string Number(double d)
{
    return QString::number(std::round(d * 1000) / 1000).toStdString();
}

std::string Points(const QPolygonF& polygon)
{
    std::string points;
    for (const QPointF& point : polygon)
        points += (points.empty() ? "" : " ") + Number(point.x()) + "," + Number(point.y());
    return points;
}

std::string Svg()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    svg += "  <rect x=\"0.5\" y=\"0.5\" width=\"31\" height=\"31\" rx=\"" + Number(kCorner) + "\" fill=\"" + kSky
           + "\" stroke=\"" + kEdge + "\" stroke-width=\"1\"/>\n";
    svg += "  <path d=\"M" + Number(kTrack[0].x()) + "," + Number(kTrack[0].y()) + " C";
    for (int i = 1; i < 4; ++i)
        svg += (i > 1 ? " " : "") + Number(kTrack[i].x()) + "," + Number(kTrack[i].y());
    svg += "\" fill=\"none\" stroke=\"" + std::string(kWhite) + "\" stroke-width=\"" + Number(kTrackWidth)
           + "\" stroke-dasharray=\"" + Number(kDash) + " " + Number(kGap) + "\"/>\n";
    svg += "  <circle cx=\"" + Number(kTrack[0].x()) + "\" cy=\"" + Number(kTrack[0].y()) + "\" r=\""
           + Number(kDepartureRadius - kDepartureRing / 2) + "\" fill=\"" + kSky + "\" stroke=\"" + kWhite
           + "\" stroke-width=\"" + Number(kDepartureRing) + "\"/>\n";
    svg += "  <polygon points=\"" + Points(Waypoint()) + "\" fill=\"" + kYellow + "\" stroke=\"" + kEdge
           + "\" stroke-width=\"1\" stroke-linejoin=\"round\"/>\n";
    svg += "  <polygon points=\"" + Points(Aircraft()) + "\" transform=\"translate(" + Number(kAircraftCentre.x())
           + " " + Number(kAircraftCentre.y()) + ") rotate(" + Number(kAircraftHeading) + ") scale("
           + Number(kAircraftScale) + ")\" fill=\"" + kWhite
           + "\" stroke=\"" + kEdge + "\" stroke-width=\"" + Number(0.75 / kAircraftScale) + "\" stroke-linejoin=\"round\"/>\n";
    svg += "</svg>\n";
    return svg;
}

QImage Drawn(int nPixels)
{
    QImage image(nPixels, nPixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(double(nPixels) / kSize, double(nPixels) / kSize);

    painter.setPen(QPen(QColor(kEdge), 1));
    painter.setBrush(QColor(kSky));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), kCorner, kCorner);

    QPainterPath track(kTrack[0]);
    track.cubicTo(kTrack[1], kTrack[2], kTrack[3]);
    QPen trackPen(QColor(kWhite), kTrackWidth, Qt::CustomDashLine, Qt::FlatCap);
    trackPen.setDashPattern({kDash / kTrackWidth, kGap / kTrackWidth});
    painter.setPen(trackPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(track);

    painter.setPen(QPen(QColor(kWhite), kDepartureRing));
    painter.setBrush(QColor(kSky));
    const double dRingRadius = kDepartureRadius - kDepartureRing / 2;
    painter.drawEllipse(kTrack[0], dRingRadius, dRingRadius);

    painter.setPen(QPen(QColor(kEdge), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(QColor(kYellow));
    painter.drawPolygon(Waypoint());

    painter.translate(kAircraftCentre);
    painter.rotate(kAircraftHeading);
    painter.scale(kAircraftScale, kAircraftScale);
    if (nPixels >= kAircraftRimFrom)
        painter.setPen(QPen(QColor(kEdge), 0.75 / kAircraftScale, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kWhite));
    painter.drawPolygon(Aircraft());
    return image;
}

// The small sizes, pixel by pixel. One character a pixel:
//   .  transparent          E  edge         B  sky
//   W  white                Y  yellow       e  edge at half opacity (corners)
//   +  white over sky, half (the ends of a dash, the aircraft's slopes)
struct CPaletteEntry {
    char c;
    const char* color;
    int nAlpha;
};
constexpr CPaletteEntry kPalette[] = {
    {'.', "#000000", 0}, {'E', kEdge, 255},     {'B', kSky, 255},   {'W', kWhite, 255},
    {'Y', kYellow, 255}, {'e', kEdge, 128}, {'+', "#95b7d8", 255},
};

constexpr const char* kPixels16[] = {
    ".eEEEEEEEEEEEEe.",
    "eBBBBBBBBBBBBBBe",
    "EBBBBBWBBBBBBBBE",
    "EBBBBBWWBBBBBBBE",
    "EBBBWBBWWBBBBBBE",
    "EBBBWWWWWWW+BBBE",
    "EBBBWBBWWBBBBBBE",
    "EBBBBBWWBBBBBBBE",
    "EBBWBBWBBBBBWBBE",
    "EBBWBBBBBBBBWBBE",
    "EBBBBBBBBBBBBBBE",
    "EB+W+BBBBBBBYBBE",
    "EBWBWBBBBBBYYYBE",
    "EB+W+BBBBBBBYBBE",
    "eBBBBBBBBBBBBBBe",
    ".eEEEEEEEEEEEEe.",
};

constexpr const char* kPixels24[] = {
    "..eEEEEEEEEEEEEEEEEEEe..",
    ".eBBBBBBBBBBBBBBBBBBBBe.",
    "eBBBBBBBBBBBBBBBBBBBBBBe",
    "EBBBBBBBBBBBBBBBBBBBBBBE",
    "EBBBBBBBBWBBBBBBBBBBBBBE",
    "EBBBBBBBBWWBBBBBBBBBBBBE",
    "EBBBBBWBBBWWBBBBBBBBBBBE",
    "EBBBBBWWBBBWWWBBBBBBBBBE",
    "EBBBBBWWWWWWWWWW+BBBBBBE",
    "EBBBBBWWBBBWWWBBBBBBBBBE",
    "EBBBBBWBBBWWBBBBBWBBBBBE",
    "EBBBBBBBBWWBBBBBBBBBBBBE",
    "EBBBBWBBBWBBBBBBBBWBBBBE",
    "EBBBBWBBBBBBBBBBBBWBBBBE",
    "EBBBBBBBBBBBBBBBBBBBBBBE",
    "EB+WWW+BBBBBBBBBBBBYBBBE",
    "EBWBBBWBBBBBBBBBBBYYYBBE",
    "EBWBBBWBBBBBBBBBBYYYYYBE",
    "EBWBBBWBBBBBBBBBBBYYYBBE",
    "EB+WWW+BBBBBBBBBBBBYBBBE",
    "EBBBBBBBBBBBBBBBBBBBBBBE",
    "eBBBBBBBBBBBBBBBBBBBBBBe",
    ".eBBBBBBBBBBBBBBBBBBBBe.",
    "..eEEEEEEEEEEEEEEEEEEe..",
};

// The image of a pixel map; a null image when a row or a character is wrong.
template <size_t N>
QImage FromPixels(const char* const (&rows)[N])
{
    constexpr int nSize = int(N);
    QImage image(nSize, nSize, QImage::Format_ARGB32);
    for (int y = 0; y < nSize; ++y) {
        if (std::string(rows[y]).size() != N)
            return {};
        for (int x = 0; x < nSize; ++x) {
            const CPaletteEntry* pEntry = nullptr;
            for (const CPaletteEntry& entry : kPalette)
                if (entry.c == rows[y][x])
                    pEntry = &entry;
            if (!pEntry)
                return {};
            QColor color(pEntry->color);
            color.setAlpha(pEntry->nAlpha);
            image.setPixelColor(x, y, color);
        }
    }
    return image;
}

bool SavePng(const QDir& theme, const QString& name, const QImage& image)
{
    const QString folder = QStringLiteral("%1x%1/apps").arg(image.width());
    return !image.isNull() && theme.mkpath(folder)
           && image.save(theme.filePath(folder + QStringLiteral("/") + name + QStringLiteral(".png")), "PNG");
}

// The installer's pages, as 24-bit BMP files (what NSIS takes):
//   FOLDER/routemill-wizard.bmp  164 x 314, the left side of the welcome and finish pages:
//                                the sky of the icon, darker towards the ground, with the
//                                icon large in its upper third
//   FOLDER/routemill-header.bmp  150 x 57, the right end of the other pages' white header:
//                                the icon at 48 px
bool InstallerPictures(const QDir& folder)
{
    QImage wizard(164, 314, QImage::Format_RGB32);
    {
        QPainter painter(&wizard);
        QLinearGradient sky(0, 0, 0, wizard.height());
        sky.setColorAt(0, QColor(kSky));
        sky.setColorAt(1, QColor(kEdge));
        painter.fillRect(wizard.rect(), sky);
        const QImage icon = Drawn(128);
        painter.drawImage((wizard.width() - icon.width()) / 2, 48, icon);
    }
    QImage header(150, 57, QImage::Format_RGB32);
    header.fill(Qt::white);
    {
        QPainter painter(&header);
        const QImage icon = Drawn(48);
        painter.drawImage(header.width() - icon.width() - 4, (header.height() - icon.height()) / 2, icon);
    }
    return folder.mkpath(QStringLiteral("."))
           && wizard.convertToFormat(QImage::Format_RGB888).save(folder.filePath(QStringLiteral("routemill-wizard.bmp")), "BMP")
           && header.convertToFormat(QImage::Format_RGB888).save(folder.filePath(QStringLiteral("routemill-header.bmp")), "BMP");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--installer") {
        if (!InstallerPictures(QDir(QString::fromLocal8Bit(argv[2])))) {
            std::fputs("routemill-icon: cannot write the installer's pictures\n", stderr);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fputs("Usage: routemill-icon FOLDER\n       routemill-icon --installer FOLDER\n", stderr);
        return 64;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor"));
    const QString name = QString::fromLatin1(kIconName);

    bool bWritten = theme.mkpath(QStringLiteral("scalable/apps"));
    std::ofstream svg(theme.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg")).toStdString(),
                      std::ios::binary);
    svg << Svg();
    bWritten = bWritten && svg.flush();
    bWritten = bWritten && SavePng(theme, name, FromPixels(kPixels16)) && SavePng(theme, name, FromPixels(kPixels24));
    for (int nPixels : kDrawnSizes)
        bWritten = bWritten && SavePng(theme, name, Drawn(nPixels));
    if (!bWritten) {
        std::fputs("routemill-icon: cannot write the icon files\n", stderr);
        return 1;
    }
    return 0;
}
