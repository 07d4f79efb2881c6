#pragma once

#include <QLabel>

// A one-line text control for secondary text (CONTROL_LNOTE), such as why a
// file was refused: drawn in the quieter colour of placeholder text. text()
// is the whole text, which is also the tooltip; what is drawn loses its end
// to "…" when the text is too long for the line.
class CNoteLabel final : public QLabel {
    Q_OBJECT

public:
    explicit CNoteLabel(QWidget* parent = nullptr);

    // Shows text and makes it the tooltip (none when empty).
    void setNote(const QString& text);
    // What the line draws at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
