/*
 * Draws a note cut to the label's present width while the label itself keeps the whole text. Each
 * paint calls shownText, which passes the text, font metrics and contents width to elideNote, so
 * no cut text is stored that a resize could make stale.
 */
#include "app/platform/NoteLabel.h"

#include <QPainter>
#include <QStyle>

#include "app/platform/PathLabel.h"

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
    return elideNote(text(), fontMetrics(), contentsRect().width());
}

QString CNoteLabel::elideNote(const QString& text, const QFontMetrics& metrics, int nWidth)
{
    if (metrics.horizontalAdvance(text) <= nWidth)
        return text;
    // "CAUSE: cannot save in /a/long/folder": the path after the last ": "
    // gives way in its middle, the words before it stay.
    const qsizetype nColon = text.lastIndexOf(QLatin1String(": "));
    // With the example above nColon is 5 and nPath 21, so head keeps 22 characters, its last space
    // included. Without a ": " the search starts at 0.
    const qsizetype nPath = text.indexOf(QLatin1String(" /"), nColon < 0 ? 0 : nColon);
    if (nPath >= 0) {
        const QString head = text.left(nPath + 1);
        const int nPathWidth = nWidth - metrics.horizontalAdvance(head);
        const QString path = CPathLabel::elidePath(text.mid(nPath + 1), metrics, nPathWidth);
        // A path shrunk to a lone "…" tells nothing, so the whole text then loses its end instead.
        if (nPathWidth > 0 && metrics.horizontalAdvance(head + path) <= nWidth && path != QChar(0x2026))
            return head + path;
    }
    return metrics.elidedText(text, Qt::ElideRight, nWidth);
}

void CNoteLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette quiet = palette();
    quiet.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), quiet,
                          isEnabled(), shownText(), QPalette::WindowText);
}
