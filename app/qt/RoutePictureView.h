#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "route/RoutePicture.h"

// The route picture control (CONTROL_PICTURE) on Qt: paints a CRoutePicture,
// scaled to the widget and centred, in the colours of the widget's palette
// (so that dark and high-contrast themes carry over): the sea in the base
// colour, land a shade towards the text colour, the route in the highlight
// colour, warnings as rings with the waypoint's number. Screen readers get
// the summary line as the accessible name and the warnings as its
// description; its role is an image's. Without a picture it says its empty
// text ("Choose or drop a flight plan") in the frame, which is its description. A waypoint picked
// in the list gets a ring of its own in the highlight colour, over the marks.
class CRoutePictureView final : public QWidget {
    Q_OBJECT

public:
    explicit CRoutePictureView(QWidget* parent = nullptr);

    // Shows a copy of picture; nullptr: none.
    void setPicture(const CRoutePicture* picture);
    const CRoutePicture* picture() const { return m_picture.get(); }
    // What the control says while it has no picture; empty: nothing.
    void setEmptyText(const QString& text);
    // Rings waypoint nWaypoint (an index into the plan's waypoints); -1: none.
    // Kept across pictures; not drawn where the picture does not place it.
    void setMark(int nWaypoint);
    int mark() const { return m_nMark; }
    // Where the ring of the mark is drawn, in the widget; nullopt: nowhere.
    std::optional<QPointF> markCentre() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture's scale and offset in the widget.
    double scale() const;
    QPointF offset() const;

    std::unique_ptr<const CRoutePicture> m_picture;
    int m_nMark = -1;
    QString m_emptyText;
};
