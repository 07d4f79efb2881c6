#include "app/qt/PathLabel.h"

#include <QPainter>
#include <QStyle>

namespace {

const QChar kEllipsis(0x2026);

}  // namespace

CPathLabel::CPathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CPathLabel::setPath(const QString& path)
{
    setText(path);
    setToolTip(path);
}

QString CPathLabel::shownText() const
{
    return elidePath(text(), fontMetrics(), contentsRect().width());
}

QString CPathLabel::elidePath(const QString& path, const QFontMetrics& metrics, int nWidth)
{
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= nWidth; };
    if (fits(path))
        return path;

    // "/home/ann/plans/KSEA.fms": "", "home", "ann", "plans", "KSEA.fms". The
    // first folder (with the leading "/" of an absolute path) and the file
    // name are kept; parts [nHead, nTail) give way to the ellipsis.
    const QStringList parts = path.split(QLatin1Char('/'));
    const QString fileName = parts.last();
    int nHead = parts.first().isEmpty() ? 2 : 1;
    int nTail = int(parts.size()) - 1;
    const auto shown = [&](int nKeepHead, int nKeepTail) {
        return parts.mid(0, nKeepHead).join(QLatin1Char('/')) + QLatin1Char('/') + kEllipsis + QLatin1Char('/')
               + parts.mid(nKeepTail).join(QLatin1Char('/'));
    };

    if (nHead < nTail && fits(shown(nHead, nTail))) {
        // The folders nearest the file say most about it: take those back first.
        while (nTail - 1 > nHead && fits(shown(nHead, nTail - 1)))
            --nTail;
        while (nHead + 1 < nTail && fits(shown(nHead + 1, nTail)))
            ++nHead;
        return shown(nHead, nTail);
    }

    if (parts.size() > 1) {
        const QString tail = kEllipsis + QLatin1Char('/') + fileName;
        if (fits(tail))
            return tail;
    }
    return metrics.elidedText(fileName, Qt::ElideMiddle, nWidth);
}

void CPathLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
