#include "app/qt/NoteLabel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>

#include "app/Contrast.h"
#include "app/qt/PathLabel.h"

namespace {

QColor Mix(const QColor& from, const QColor& to, double dTo)
{
    const QColor a = from.toRgb(), b = to.toRgb();
    const auto mix = [&](float x, float y) { return float(x + (y - x) * dTo); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

}  // namespace

CNoteLabel::CNoteLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selected with the mouse and copied with Ctrl+C or the context menu;
    // not a tab stop, so that Tab still goes from button to button.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyQuietColour();
}

double CNoteLabel::contrast(const QColor& a, const QColor& b)
{
    const auto rgb = [](const QColor& colour) {
        const QColor c = colour.toRgb();
        return CRgbColour{c.redF(), c.greenF(), c.blueF()};
    };
    return ContrastRatio(rgb(a), rgb(b));
}

QColor CNoteLabel::quietColour(const QPalette& palette)
{
    // The palette's placeholder grey, taken towards the text colour as far
    // as it must be to be read on the window's face.
    const QColor background = palette.color(QPalette::Window);
    // Qt's own placeholder is half-transparent black: as it shows on the face.
    const QColor translucent = palette.color(QPalette::PlaceholderText);
    const QColor placeholder = Mix(background, translucent, translucent.alphaF());
    const QColor text = palette.color(QPalette::WindowText);
    for (int nStep = 0; nStep <= 20; ++nStep) {
        const QColor colour = Mix(placeholder, text, nStep / 20.0);
        if (contrast(colour, background) >= kMinTextContrast)
            return colour;
    }
    return text;
}

QColor CNoteLabel::warningColour(const QPalette& palette)
{
    const auto rgb = [](const QColor& colour) {
        const QColor c = colour.toRgb();
        return CRgbColour{c.redF(), c.greenF(), c.blueF()};
    };
    const CRgbColour colour =
        WarningColour(rgb(palette.color(QPalette::Window)), rgb(palette.color(QPalette::WindowText)));
    return QColor::fromRgbF(static_cast<float>(colour.dRed), static_cast<float>(colour.dGreen),
                            static_cast<float>(colour.dBlue));
}

bool CNoteLabel::startsWithWarning(const QString& text)
{
    return IsWarningLine(text.section(QLatin1Char('\n'), 0, 0).toStdString());
}

void CNoteLabel::applyQuietColour()
{
    // From the palette the line inherits, so that a change of theme reaches it.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    QPalette own = palette();
    own.setColor(QPalette::WindowText, m_bWarning ? warningColour(inherited) : quietColour(inherited));
    m_bApplyingColour = true;
    setPalette(own);
    m_bApplyingColour = false;
}

void CNoteLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !m_bApplyingColour)
        applyQuietColour();
}

void CNoteLabel::setNote(const QString& text)
{
    setText(text);
    setToolTip(text);
    if (startsWithWarning(text) != m_bWarning) {
        m_bWarning = !m_bWarning;
        applyQuietColour();
    }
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
    const qsizetype nPath = text.indexOf(QLatin1String(" /"), nColon < 0 ? 0 : nColon);
    if (nPath >= 0) {
        const QString head = text.left(nPath + 1);
        const int nPathWidth = nWidth - metrics.horizontalAdvance(head);
        const QString path = CPathLabel::elidePath(text.mid(nPath + 1), metrics, nPathWidth);
        if (nPathWidth > 0 && metrics.horizontalAdvance(head + path) <= nWidth && path != QChar(0x2026))
            return head + path;
    }
    return metrics.elidedText(text, Qt::ElideRight, nWidth);
}

void CNoteLabel::paintEvent(QPaintEvent* event)
{
    // While text is selected the label draws it whole, with the selection.
    if (hasSelectedText()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), QPalette::WindowText);
}
