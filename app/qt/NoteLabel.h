#pragma once

#include <QLabel>

// A one-line text control for secondary text (CONTROL_LNOTE), such as why a
// file was refused: drawn in the quieter colour of placeholder text, brought
// towards the text colour until it stands at 4.5:1 against the window. Its
// text can be selected with the mouse and copied. text()
// is the whole text, which is also the tooltip. A text too long for the line
// that ends in a path (as a reason from the system does, its cause first)
// loses folders from the path's middle: "Read-only file system: cannot save
// in /media/…/plans"; any other loses its end to "…". A text whose first
// line is a warning ("warning: …") is drawn in warningColour instead.
class CNoteLabel final : public QLabel {
    Q_OBJECT

public:
    explicit CNoteLabel(QWidget* parent = nullptr);

    // Shows text and makes it the tooltip (none when empty).
    void setNote(const QString& text);
    // What the line draws at its present width.
    QString shownText() const;

    // text as it fits in nWidth pixels of metrics' font.
    static QString elideNote(const QString& text, const QFontMetrics& metrics, int nWidth);

    // The colour the line draws in for palette.
    static QColor quietColour(const QPalette& palette);
    // The colour of warnings on palette's window (WarningColour, app/Contrast.h).
    static QColor warningColour(const QPalette& palette);
    // Whether text's first line is a warning (IsWarningLine, app/Contrast.h).
    static bool startsWithWarning(const QString& text);
    // The contrast ratio of two colours, 1 to 21 (ContrastRatio, app/Contrast.h).
    static double contrast(const QColor& a, const QColor& b);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyQuietColour();
    bool m_bApplyingColour = false;
    bool m_bWarning = false;
};
