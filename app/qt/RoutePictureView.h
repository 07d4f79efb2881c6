#pragma once

#include <memory>

#include <QWidget>

#include "route/RoutePicture.h"

// The route picture control (CONTROL_PICTURE) on Qt: paints a CRoutePicture,
// scaled to the widget and centred, in the colours of the widget's palette
// (so that dark and high-contrast themes carry over): the sea in the base
// colour, land a shade towards the text colour, the route in the highlight
// colour, warnings as rings with the waypoint's number. Screen readers get
// the summary line as the accessible name and the warnings as its
// description. Without a picture it paints only the frame.
class CRoutePictureView final : public QWidget {
    Q_OBJECT

public:
    explicit CRoutePictureView(QWidget* parent = nullptr);

    // Shows a copy of picture; nullptr: none.
    void setPicture(const CRoutePicture* picture);
    const CRoutePicture* picture() const { return m_picture.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<const CRoutePicture> m_picture;
};
