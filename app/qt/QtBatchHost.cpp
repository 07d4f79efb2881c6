// The Qt host's part of a batch of dropped plans: the progress over the
// result reason line and the lines of the results over the picture.

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include "app/qt/BatchProgress.h"
#include "app/qt/QtDialogHost.h"
#include "res/resource.h"

CBatchProgress::CBatchProgress(QWidget* parent)
    : QWidget(parent), m_pBar(new QProgressBar(this)), m_pCancel(new QPushButton(tr("Cancel"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBar, 1);
    layout->addWidget(m_pCancel);
    m_pBar->setAccessibleName(tr("Converting the plans dropped"));
    m_pBar->setFormat(tr("%v of %m plans"));
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        m_pCancel->setEnabled(false);  // the plan being converted is finished first
        emit cancelled();
    });
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowAfterMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        show();
        raise();
    });
    hide();
}

void CBatchProgress::setProgress(int nDone, int nTotal)
{
    if (nTotal <= 0) {
        m_showTimer.stop();
        hide();
        return;
    }
    if (nDone == 0) {
        m_pCancel->setEnabled(true);
        if (!isVisible())
            m_showTimer.start();
    }
    m_pBar->setRange(0, nTotal);
    m_pBar->setValue(nDone);
}

void CQtDialogHost::ShowProgress(int nDone, int nTotal)
{
    if (!m_pProgress) {
        if (nTotal <= 0)
            return;
        m_pProgress = new CBatchProgress(this);
        connect(m_pProgress, &CBatchProgress::cancelled, this, [this] { m_dlg.OnProgressCancelled(); });
        placeBatchWidgets();
    }
    m_pProgress->setProgress(nDone, nTotal);
}

void CQtDialogHost::ShowResultLines(int nID, const std::vector<std::string>& lines)
{
    if (lines.empty()) {
        if (m_pResultLines)
            m_pResultLines->hide();
        return;
    }
    if (!m_pResultLines) {
        m_pResultLines = new QPlainTextEdit(this);
        m_pResultLines->setReadOnly(true);
        m_pResultLines->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_pResultLines->setAccessibleName(tr("Results"));
    }
    m_nResultLinesOver = nID;
    const auto lineText = [](const std::string& strLine) { return QFile::decodeName(QByteArray::fromStdString(strLine)); };
    // A batch adds one line at a time: only that one is added, so that
    // thousands of plans cost no more than their lines.
    const int nShown = m_pResultLines->isVisible() ? m_pResultLines->document()->blockCount() : 0;
    if (nShown > 0 && static_cast<std::size_t>(nShown) + 1 == lines.size()
        && m_pResultLines->document()->lastBlock().text() == lineText(lines[lines.size() - 2])) {
        m_pResultLines->appendPlainText(lineText(lines.back()));
    } else {
        QString text;
        for (const std::string& strLine : lines)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + lineText(strLine);
        m_pResultLines->setPlainText(text);
    }
    m_pResultLines->moveCursor(QTextCursor::End);  // the latest line in view
    placeBatchWidgets();
    m_pResultLines->show();
    m_pResultLines->raise();
}

void CQtDialogHost::placeBatchWidgets()
{
    if (m_pProgress) {
        if (QWidget* pLine = dlgItem(IDC_RESULT_REASON)) {
            // The line's place, a little higher, clear of the result line and of Convert.
            const QRect line = pLine->geometry();
            m_pProgress->setGeometry(line.x(), line.y(), line.width(), line.height() + line.height() / 4);
        }
    }
    if (m_pResultLines) {
        if (QWidget* pPicture = dlgItem(m_nResultLinesOver))
            m_pResultLines->setGeometry(pPicture->geometry());
    }
}
