#pragma once

#include <QTimer>
#include <QWidget>

class QProgressBar;
class QPushButton;

// A batch's progress: a bar and Cancel, shown only once the batch has lasted
// a moment (kShowAfterMs), so that a quick one shows nothing.
class CBatchProgress final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowAfterMs = 400;

    explicit CBatchProgress(QWidget* parent);

    // nDone of nTotal; nTotal 0 hides it.
    void setProgress(int nDone, int nTotal);
    QProgressBar* bar() const { return m_pBar; }
    QPushButton* cancelButton() const { return m_pCancel; }

signals:
    void cancelled();

private:
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    QTimer m_showTimer;
};
