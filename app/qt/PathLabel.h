#pragma once

#include <QLabel>

// A one-line text control for a file path (a text line with
// SS_PATHELLIPSIS). text() is the whole path, which is also the tooltip; what
// is drawn loses folders from the middle when the path is too long for the
// line, so that the file name stays visible: /home/…/plans/KSEA-KPDX.fms
class CPathLabel final : public QLabel {
    Q_OBJECT

public:
    explicit CPathLabel(QWidget* parent = nullptr);

    // Shows path and makes it the tooltip (none when empty).
    void setPath(const QString& path);
    // What the line draws at its present width.
    QString shownText() const;

    // path as it fits in nWidth pixels of metrics' font: whole if it fits;
    // else the first folder, "…" in place of as few folders as needed, and the
    // rest, taking back folders next to the file name first; else "…/" and
    // the file name; else the file name cut in its middle.
    static QString elidePath(const QString& path, const QFontMetrics& metrics, int nWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
};
