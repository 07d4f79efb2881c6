#include "app/platform/NoteLabel.h"

#include <QPainter>
#include <QStyle>

CNoteLabel::CNoteLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CNoteLabel::setNote(const QString& text)
{
    setText(text);
    setToolTip(text);
}

QString CNoteLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void CNoteLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette quiet = palette();
    quiet.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), quiet,
                          isEnabled(), shownText(), QPalette::WindowText);
}
