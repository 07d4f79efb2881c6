#pragma once

#include <functional>
#include <map>

#include <QDialog>
#include <QTimer>

#include "app/Dialog.h"
#include "res/DialogTemplate.h"

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class CBatchProgress;

// A dialog's window on Qt Widgets, built from its template: one widget per
// control at the template's position, button clicks routed to the dialog's
// command table, Escape and the close box to IDCANCEL. It opens centred on
// its screen. A template with resize rules makes a window that can be made
// larger, never smaller, than the template; the controls follow their rules
// and the dialog hears of the new size once the resizing pauses. Settings
// are kept with QSettings, organisation and application "Routemill".
class CQtDialogHost final : public QDialog, public IDialogHost {
    Q_OBJECT

public:
    // Runs a configured file dialog; false when cancelled, else path is the
    // chosen file. Tests put their own in place of the real one.
    using FileDialogRunner = std::function<bool(QFileDialog& dialog, QString& path)>;
    static bool execFileDialog(QFileDialog& dialog, QString& path);

    // Builds the window and calls dlg.OnInitDialog(); the window is not shown.
    CQtDialogHost(CDialog& dlg, const CDialogTemplate& dlgTemplate, FileDialogRunner runFileDialog = execFileDialog);
    ~CQtDialogHost() override;

    // The widget of control nID; nullptr when the template has none.
    QWidget* dlgItem(int nID) const;

    // Horizontal and vertical base units of a font, as Windows measures them:
    // the rounded average width of "A".."Z" "a".."z", and the font height.
    static QSize dialogBaseUnits(const QFont& font);
    // A rectangle in dialog units in pixels: x * width / 4, y * height / 8,
    // rounded, corners mapped separately.
    static QRect mapDialogRect(int x, int y, int cx, int cy, QSize baseUnits);
    // The Qt name filter for a file dialog's entry: its name, then its
    // patterns made to match as on Windows ("*.*" is every file; case does
    // not matter).
    static QString nameFilterFor(const CFileFilter& filter);

    void SetControlText(int nID, const std::string& strText) override;
    std::string GetControlText(int nID) const override;
    bool ChooseFile(const CFileChoice& choice, std::string& strPath) override;
    bool ConfirmOverwrite(const std::string& strTitle, const std::string& strPath,
                          const std::string& strQuestion = std::string()) override;
    std::string GetProfileString(const std::string& strSection, const std::string& strEntry) const override;
    void WriteProfileString(const std::string& strSection, const std::string& strEntry,
                            const std::string& strValue) override;
    bool GetControlSize(int nID, int& nWidth, int& nHeight) const override;
    void SetRoutePicture(int nID, const CRoutePicture* pPicture) override;
    void SetWaypointRows(int nID, const std::vector<CWaypointRow>& rows) override;
    void SetRouteMark(int nID, int nWaypoint) override;
    void SetClientSize(int nWidth, int nHeight) override;
    void EnableControl(int nID, bool bEnable) override;
    bool ShowInFolder(const std::string& strPath) override;
    void SetIcon(int nIconID) override;
    void DragAcceptFiles() override;
    void EndDialog(int nResult) override;
    // The progress over the result reason line, the lines over the picture (QtBatchHost.cpp).
    void ShowProgress(int nDone, int nTotal) override;
    void ShowResultLines(int nID, const std::vector<std::string>& lines) override;
    void PostTask(std::function<void()> fnTask) override;
    // The batch's widgets, made when first shown; nullptr before.
    CBatchProgress* batchProgress() const { return m_pProgress; }
    QPlainTextEdit* resultLines() const { return m_pResultLines; }

    // The first show opens the window centred on its screen, frame included.
    void setVisible(bool bVisible) override;

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Draws label in the warning colour while its text is warnings.
    void colourWarnings(QLabel* label);
    void fitToScreen(QSize baseUnits);
    void centreOnScreen();
    // Gives the window back the focus after a file dialog or a question:
    // some window managers leave no window active when those close.
    void takeBackActivation();

    // Places the progress and the result lines over their controls.
    void placeBatchWidgets();

    CBatchProgress* m_pProgress = nullptr;
    QPlainTextEdit* m_pResultLines = nullptr;
    int m_nResultLinesOver = 0;  // the control the lines are shown over
    CDialog& m_dlg;
    FileDialogRunner m_runFileDialog;
    std::map<int, QWidget*> m_controls;
    const CDialogTemplate& m_template;
    std::map<int, QRect> m_templateRects;  // each control's place at the template's size
    QSize m_templateSize;                  // the client area the template gives
    QTimer m_sizeTold;                     // tells the dialog of a new size once resizing pauses
    QSize m_centredFrameSize;  // size of the frame when last centred; invalid: not yet shown
    bool m_bCentring = true;   // false once centred with the window manager's frame
};
