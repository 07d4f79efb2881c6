/*
 * Paints a route picture in the widget's palette colours and describes it to screen readers.
 * setPicture, setEmptyText and setMark store their value and ask for a repaint; paintEvent then
 * draws from that state alone. Scale and offset turn picture coordinates into widget coordinates,
 * and both the painting and markCentre use them, so the ring stays on its waypoint at every widget
 * size. Layers go from land through route, dots and marks to the picked waypoint's ring, later
 * ones covering earlier ones.
 */
#include "app/qt/RoutePictureView.h"

#include "app/Contrast.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

CRgbColour RgbOf(const QColor& colour)
{
    return {colour.redF(), colour.greenF(), colour.blueF()};
}

// RouteColour for Qt's colours.
QColor RouteColourOf(const QColor& wanted, const QColor& toward, const QColor& sea, const QColor& land)
{
    const CRgbColour colour = RouteColour(RgbOf(wanted), RgbOf(toward), RgbOf(sea), RgbOf(land));
    return QColor::fromRgbF(static_cast<float>(colour.dRed), static_cast<float>(colour.dGreen),
                            static_cast<float>(colour.dBlue));
}

// Blends linearly from a (share 0) to b (share 1): with a channel at 1.0 in a and 0.0 in b, a
// share of 0.12 gives 0.88.
QColor Mix(const QColor& a, const QColor& b, double dShare)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * dShare),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * dShare),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * dShare));
}

QPointF ToPoint(const CPicturePoint& point)
{
    return {point.dX, point.dY};
}

// Screen readers read the picture as an image, not as a filler.
QAccessibleInterface* PictureAccessible(const QString& key, QObject* object)
{
    // Qt offers the factory class names of all kinds; nullptr for the others leaves them to Qt's
    // own handling.
    if (key == QLatin1String("CRoutePictureView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

}  // namespace

CRoutePictureView::CRoutePictureView(QWidget* parent) : QWidget(parent)
{
    // A static initialiser runs once per process, so further views do not install the factory
    // again.
    static const bool bFactoryInstalled = (QAccessible::installFactory(PictureAccessible), true);
    (void)bFactoryInstalled;
    setAccessibleName(tr("Route picture"));
}

void CRoutePictureView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    // With a picture shown the description holds its warnings, which must not be overwritten;
    // setPicture(nullptr) puts the empty text there later.
    if (!m_picture)
        setAccessibleDescription(m_emptyText);
    update();
}

void CRoutePictureView::setPicture(const CRoutePicture* picture)
{
    // The copy is complete before the old picture is released, so even the pointer from picture()
    // may be passed in. The caller's object need not outlive the call.
    m_picture = picture ? std::make_unique<const CRoutePicture>(*picture) : nullptr;
    if (m_picture) {
        setAccessibleName(QString::fromStdString(m_picture->measure.strSummary));
        QStringList findings;
        for (const CRouteFinding& finding : m_picture->measure.findings)
            findings << tr("Warning: %1").arg(QString::fromStdString(finding.strText));
        for (const std::string& strUnlisted : m_picture->measure.unlisted)
            findings << tr("Warning: %1").arg(QString::fromStdString(strUnlisted));
        // One warning a line, findings before the unlisted ones; a picture without warnings gets
        // an empty description.
        setAccessibleDescription(findings.join(QLatin1Char('\n')));
    } else {
        setAccessibleName(tr("Route picture"));
        setAccessibleDescription(m_emptyText);
    }
    update();
}

void CRoutePictureView::setMark(int nWaypoint)
{
    m_nMark = nWaypoint;
    update();
}

double CRoutePictureView::scale() const
{
    // The larger ratio makes the picture cover the widget. A 400 by 300 picture in an 800 by 300
    // widget has ratios 2 and 1 and is drawn at 2. Needs a picture whose width and height are not
    // zero; callers check that first.
    return std::max(width() / static_cast<double>(m_picture->nWidth), height() / static_cast<double>(m_picture->nHeight));
}

QPointF CRoutePictureView::offset() const
{
    const double dScale = scale();
    // Negative on the side that overflows, which cuts both edges equally: in an 800 by 300 widget
    // a 400 by 300 picture at scale 2 is 600 high, so y starts at (300 - 600) / 2 = -150.
    return {(width() - m_picture->nWidth * dScale) / 2, (height() - m_picture->nHeight * dScale) / 2};
}

std::optional<QPointF> CRoutePictureView::markCentre() const
{
    // The sizes are tested because scale() divides by them, the index because a mark is kept
    // across pictures and may lie past the end of a shorter plan. An entry without a point is a
    // waypoint the picture does not place.
    if (!m_picture || m_picture->nWidth <= 0 || m_picture->nHeight <= 0 || m_nMark < 0
        || static_cast<std::size_t>(m_nMark) >= m_picture->waypoints.size()
        || !m_picture->waypoints[static_cast<std::size_t>(m_nMark)])
        return std::nullopt;
    return offset() + ToPoint(*m_picture->waypoints[static_cast<std::size_t>(m_nMark)]) * scale();
}

void CRoutePictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor sea = colours.color(QPalette::Base);
    const QColor text = colours.color(QPalette::Text);
    // Half a pixel inwards, the centre of the one-pixel frame line falls on pixel centres, so the
    // line stays sharp and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    painter.fillRect(rect(), m_picture ? sea : colours.color(QPalette::Window));
    if (m_picture && m_picture->nWidth > 0 && m_picture->nHeight > 0) {
        // The picture scaled to cover the control, centred (it was drawn
        // with a margin, so the little that a different shape cuts off is
        // margin); marks and lines keep their size in pixels.
        const double dScale = scale();
        const QPointF origin = offset();
        auto place = [&](const CPicturePoint& point) { return origin + ToPoint(point) * dScale; };
        painter.setClipRect(rect());

        QPainterPath land;
        for (const auto& outline : m_picture->land) {
            land.moveTo(place(outline.front()));
            for (const CPicturePoint& point : outline)
                land.lineTo(place(point));
            land.closeSubpath();
        }
        painter.setPen(QPen(Mix(sea, text, 0.35), 0.8));
        painter.setBrush(Mix(sea, text, 0.12));
        painter.drawPath(land);

        // The theme's highlight, made to stand out against sea and land alike.
        const QColor route = RouteColourOf(colours.color(QPalette::Highlight), text, sea, Mix(sea, text, 0.12));
        QPainterPath line;
        for (const auto& points : m_picture->route) {
            line.moveTo(place(points.front()));
            for (const CPicturePoint& point : points)
                line.lineTo(place(point));
        }
        painter.setPen(QPen(route, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without this the land's brush would still be set and the open route would be filled as
        // an area.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);

        painter.setPen(Qt::NoPen);
        painter.setBrush(route);
        for (const CPicturePoint& dot : m_picture->dots)
            painter.drawEllipse(place(dot), 2.5, 2.5);

        // Labels in the text colour on a halo of the sea's, readable over
        // land and route alike.
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        for (const CPictureMark& mark : m_picture->marks) {
            const QPointF at = place(mark.at);
            const bool bFinding = mark.nKind == MARK_FINDING;
            if (bFinding) {
                painter.setPen(QPen(text, 2.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(at, 7.0, 7.0);
            } else {
                painter.setPen(QPen(route, 2.5));
                painter.setBrush(sea);
                painter.drawEllipse(at, 5.0, 5.0);
            }
            const QString label = QString::fromStdString(mark.strLabel);
            // The label's distance from its mark is taken unscaled, because the text does not grow
            // with the picture. A label 10 right of its mark in the picture is 10 pixels right of
            // it at scale 2 as well.
            const QPointF labelAt = at + (ToPoint(mark.labelAt) - ToPoint(mark.at));
            const double dWidth = painter.fontMetrics().horizontalAdvance(label);
            QPainterPath textPath;
            // addText starts the text at the given point, so a label that has to end there is
            // moved left by its own width.
            textPath.addText(mark.bLabelEnds ? labelAt - QPointF(dWidth, 0) : labelAt, bold, label);
            // Stroked before the fill: half of the 3 pixel pen falls outside the letters, leaving
            // a 1.5 pixel halo, and the fill covers the inner half.
            painter.strokePath(textPath, QPen(sea, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.fillPath(textPath, text);
        }
        // The waypoint picked in the list: a wider ring, on a halo of the sea's colour.
        if (const std::optional<QPointF> marked = markCentre()) {
            painter.setBrush(Qt::NoBrush);
            // The halo's pen is 6 wide and the ring's 3 on the same radius, so 1.5 pixels of sea
            // colour show on either side of the ring.
            painter.setPen(QPen(sea, 6.0));
            painter.drawEllipse(*marked, 11.0, 11.0);
            painter.setPen(QPen(route, 3.0));
            painter.drawEllipse(*marked, 11.0, 11.0);
        }
        painter.setClipping(false);
    } else if (!m_emptyText.isEmpty()) {
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
    }
    painter.setPen(QPen(colours.color(QPalette::Mid), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}
