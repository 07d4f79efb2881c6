// routemill-icon FOLDER: writes the application icon into FOLDER as a hicolor
// theme tree, from one drawing (a route line through four waypoints on a
// rounded square):
//   FOLDER/hicolor/scalable/apps/org.routemill.Routemill.svg
//   FOLDER/hicolor/NxN/apps/org.routemill.Routemill.png   N = 16 ... 256

#include <cstdio>
#include <fstream>
#include <string>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Keeps the drawing in one set of constants and renders it two ways: Svg writes it out as text,
// and Png paints it with QPainter at each bitmap size. Both draw in the same order, square, line,
// then waypoints, so a change to a shape in one has to be made in the other too. main creates each
// folder before writing into it and carries one success flag through to the exit code.
constexpr int kSize = 32;  // the drawing's own units
constexpr int kPngSizes[] = {16, 24, 32, 48, 64, 128, 256};
const char kIconName[] = "org.routemill.Routemill";
constexpr double kCorner = 5.0;
constexpr QPointF kRoute[] = {{6, 25}, {12, 14}, {20, 19}, {26, 7}};
constexpr double kRouteWidth = 2.0;
constexpr double kWaypointRadius = 2.5;
const char kSky[] = "#2a6fb0";
const char kEdge[] = "#1b4a78";
const char kLine[] = "#ffffff";
const char kWaypoint[] = "#ffd23f";

// QString::number ignores the user's locale, so 2.5 is written "2.5" and never with a decimal
// comma, which would break the SVG attributes.
std::string Number(double d)
{
    return QString::number(d).toStdString();
}

std::string Svg()
{
    std::string points;
    // Builds "6,25 12,14 20,19 26,7"; the space goes in only once there is a point before it.
    for (const QPointF& point : kRoute)
        points += (points.empty() ? "" : " ") + Number(point.x()) + "," + Number(point.y());

    // The 32 here and the 31 below are kSize and kSize - 1 written out, so they must follow if
    // kSize changes.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    svg += "  <rect x=\"0.5\" y=\"0.5\" width=\"31\" height=\"31\" rx=\"" + Number(kCorner) + "\" fill=\"" + kSky
           + "\" stroke=\"" + kEdge + "\" stroke-width=\"1\"/>\n";
    svg += "  <polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kLine + "\" stroke-width=\""
           + Number(kRouteWidth) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
    for (const QPointF& point : kRoute)
        svg += "  <circle cx=\"" + Number(point.x()) + "\" cy=\"" + Number(point.y()) + "\" r=\""
               + Number(kWaypointRadius) + "\" fill=\"" + kWaypoint + "\" stroke=\"" + kEdge + "\" stroke-width=\"1\"/>\n";
    svg += "</svg>\n";
    return svg;
}

QImage Png(int nPixels)
{
    QImage image(nPixels, nPixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on everything is in drawing units: at 48 pixels the factor is 1.5, so a pen 1 wide
    // covers 1.5 pixels.
    painter.scale(double(nPixels) / kSize, double(nPixels) / kSize);

    painter.setPen(QPen(QColor(kEdge), 1));
    painter.setBrush(QColor(kSky));
    // Inset by half the pen's width, so that the outline stays wholly inside the image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), kCorner, kCorner);

    QPainterPath route(kRoute[0]);
    for (const QPointF& point : kRoute)
        route.lineTo(point);
    painter.setPen(QPen(QColor(kLine), kRouteWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(route);

    painter.setPen(QPen(QColor(kEdge), 1));
    painter.setBrush(QColor(kWaypoint));
    for (const QPointF& point : kRoute)
        painter.drawEllipse(point, kWaypointRadius, kWaypointRadius);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before Qt starts, so the usage line needs no window system.
    if (argc != 2) {
        std::fputs("Usage: routemill-icon FOLDER\n", stderr);
        return 64;
    }
    QGuiApplication application(argc, argv);
    const QDir theme(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor"));
    const QString name = QString::fromLatin1(kIconName);

    bool bWritten = theme.mkpath(QStringLiteral("scalable/apps"));
    std::ofstream svg(theme.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg")).toStdString(),
                      std::ios::binary);
    svg << Svg();
    // Flushing here brings out a write error, such as a full disk, while it can still change the
    // exit code.
    bWritten = bWritten && svg.flush();
    for (int nPixels : kPngSizes) {
        // Both %1 take the same number: 48 gives "48x48/apps".
        const QString folder = QStringLiteral("%1x%1/apps").arg(nPixels);
        // After the first failure the && skips the remaining sizes; files already written stay.
        bWritten = bWritten && theme.mkpath(folder)
                   && Png(nPixels).save(theme.filePath(folder + QStringLiteral("/") + name + QStringLiteral(".png")), "PNG");
    }
    if (!bWritten) {
        std::fputs("routemill-icon: cannot write the icon files\n", stderr);
        return 1;
    }
    return 0;
}
