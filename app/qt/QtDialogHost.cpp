#include "app/qt/QtDialogHost.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QUrl>
#include <QWindow>

#include "app/qt/NoteLabel.h"
#include "app/qt/PathLabel.h"
#include "app/qt/RoutePictureView.h"
#include "app/qt/WaypointTable.h"

// The icons compiled into this library; outside any namespace, as the
// resource macro requires.
static void InitResources()
{
    Q_INIT_RESOURCE(routemill);
}

namespace {

// Rounded a * b / c for non-negative values, as Windows' MulDiv.
int MulDiv(int a, int b, int c)
{
    return (2 * a * b + c) / (2 * c);
}

QString FromLocal8Bit(const std::string& strText)
{
    return QFile::decodeName(QByteArray::fromStdString(strText));
}

std::string ToLocal8Bit(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// Where the settings are kept: ~/.config/Routemill/Routemill.conf (under
// $XDG_CONFIG_HOME when set).
QSettings Settings()
{
    return QSettings(QStringLiteral("Routemill"), QStringLiteral("Routemill"));
}

QString SettingsKey(const std::string& strSection, const std::string& strEntry)
{
    return QString::fromStdString(strSection) + QLatin1Char('/') + QString::fromStdString(strEntry);
}

// The dropped items that are local files or folders, in order.
QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (!path.isEmpty() && (info.isFile() || info.isDir()))
            paths << path;
    }
    return paths;
}

// A file dialog that, when asked to, takes a file as well as a folder: in
// Directory mode the toolkit's dialog takes only folders.
class CFileOrFolderDialog final : public QFileDialog {
public:
    CFileOrFolderDialog(QWidget* parent, const QString& title, bool bFileToo)
        : QFileDialog(parent, title), m_bFileToo(bFileToo)
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (m_bFileToo && !files.isEmpty() && QFileInfo(files.first()).isFile()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    bool m_bFileToo;
};

}  // namespace

CQtDialogHost::CQtDialogHost(CDialog& dlg, const CDialogTemplate& dlgTemplate, FileDialogRunner runFileDialog)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint),
      m_dlg(dlg),
      m_runFileDialog(std::move(runFileDialog)),
      m_template(dlgTemplate)
{
    InitResources();

    // The template's font sets the scale of every position and size.
    QFont font(QString::fromLatin1(dlgTemplate.pszFontFace), dlgTemplate.nPointSize);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    const QSize baseUnits = dialogBaseUnits(this->font());

    setWindowTitle(QString::fromLatin1(dlgTemplate.pszCaption));
    m_templateSize = mapDialogRect(0, 0, dlgTemplate.cx, dlgTemplate.cy, baseUnits).size();
    if (IsResizable(dlgTemplate)) {
        setWindowFlag(Qt::WindowMaximizeButtonHint);
        setMinimumSize(m_templateSize);
        resize(m_templateSize);
        // The dialog draws the picture anew for its size: once, when the resizing pauses.
        m_sizeTold.setSingleShot(true);
        m_sizeTold.setInterval(150);
        connect(&m_sizeTold, &QTimer::timeout, this, [this] { m_dlg.OnSize(width(), height()); });
    } else {
        setFixedSize(m_templateSize);
    }

    // Controls in template order, which is also the tab order.
    for (const CControlTemplate& control : dlgTemplate.controls) {
        QWidget* widget = nullptr;
        if (control.nKind == CONTROL_LTEXT && (control.nStyle & SS_PATHELLIPSIS)) {
            widget = new CPathLabel(this);
        } else if (control.nKind == CONTROL_LNOTE) {
            widget = new CNoteLabel(this);
        } else if (control.nKind == CONTROL_PICTURE) {
            auto* view = new CRoutePictureView(this);
            view->setEmptyText(QString::fromUtf8(control.pszText));
            widget = view;
        } else if (control.nKind == CONTROL_LISTVIEW) {
            auto* table = new CWaypointTable(this);
            table->setAccessibleName(QString::fromLatin1(control.pszText));
            const int nID = control.nID;
            connect(table, &CWaypointTable::rowSelected, this, [this, nID](int nRow) { m_dlg.OnItemSelected(nID, nRow); });
            widget = table;
        } else if (control.nKind == CONTROL_LTEXT) {
            auto* label = new QLabel(QString::fromLatin1(control.pszText), this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // A text of several lines wraps at the words, as a static control's does.
            label->setWordWrap(control.cy > 8);
            widget = label;
        } else {
            auto* button = new QPushButton(QString::fromLatin1(control.pszText), this);
            button->setDefault(control.nKind == CONTROL_DEFPUSHBUTTON);
            const int nID = control.nID;
            connect(button, &QPushButton::clicked, this, [this, nID] { m_dlg.OnCommand(nID); });
            widget = button;
        }
        const QRect place = mapDialogRect(control.x, control.y, control.cx, control.cy, baseUnits);
        widget->setGeometry(place);
        m_templateRects[control.nID] = place;
        m_controls[control.nID] = widget;
    }
    if (IsResizable(dlgTemplate))
        fitToScreen(baseUnits);

    m_dlg.AttachHost(this);
    if (m_dlg.OnInitDialog()) {
        // The focus goes to the first tab stop.
        for (const CControlTemplate& control : dlgTemplate.controls) {
            if (control.nKind == CONTROL_PUSHBUTTON || control.nKind == CONTROL_DEFPUSHBUTTON) {
                m_controls[control.nID]->setFocus();
                break;
            }
        }
    }
}

CQtDialogHost::~CQtDialogHost()
{
    m_dlg.AttachHost(nullptr);
}

QWidget* CQtDialogHost::dlgItem(int nID) const
{
    const auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second;
}

QSize CQtDialogHost::dialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int nAlphabetWidth = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(nAlphabetWidth / 26 + 1) / 2, metrics.height()};
}

QRect CQtDialogHost::mapDialogRect(int x, int y, int cx, int cy, QSize baseUnits)
{
    const int nLeft = MulDiv(x, baseUnits.width(), 4);
    const int nTop = MulDiv(y, baseUnits.height(), 8);
    const int nRight = MulDiv(x + cx, baseUnits.width(), 4);
    const int nBottom = MulDiv(y + cy, baseUnits.height(), 8);
    return {nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

QString CQtDialogHost::nameFilterFor(const CFileFilter& filter)
{
    // "*.*" takes every file, also one without an extension; other patterns
    // are offered in lower and upper case too, since case does not matter.
    const QStringList given = QString::fromStdString(filter.strPatterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList patterns;
    for (const QString& pattern : given) {
        if (pattern == QLatin1String("*.*"))
            patterns << QStringLiteral("*");
        else
            patterns << pattern << pattern.toLower() << pattern.toUpper();
    }
    patterns.removeDuplicates();
    // The dialog shows the name alone, hiding the trailing patterns.
    return QString::fromStdString(filter.strName) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
           + QLatin1Char(')');
}

bool CQtDialogHost::execFileDialog(QFileDialog& dialog, QString& path)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first();
    return true;
}

void CQtDialogHost::SetControlText(int nID, const std::string& strText)
{
    if (auto* pathLabel = qobject_cast<CPathLabel*>(dlgItem(nID)))
        pathLabel->setPath(FromLocal8Bit(strText));
    else if (auto* noteLabel = qobject_cast<CNoteLabel*>(dlgItem(nID)))
        noteLabel->setNote(FromLocal8Bit(strText));
    else if (auto* label = qobject_cast<QLabel*>(dlgItem(nID))) {
        label->setText(FromLocal8Bit(strText));
        colourWarnings(label);
    }
}

void CQtDialogHost::colourWarnings(QLabel* label)
{
    // The route's findings are warnings, one a line: drawn in the theme's
    // warning colour, as the picture's rings are red; other text in the
    // theme's own.
    QPalette own;
    if (CNoteLabel::startsWithWarning(label->text()))
        own.setColor(QPalette::WindowText, CNoteLabel::warningColour(palette()));
    label->setPalette(own);
}

void CQtDialogHost::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    for (const auto& [nID, widget] : m_controls) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && !qobject_cast<CNoteLabel*>(widget) && !qobject_cast<CPathLabel*>(widget))
            colourWarnings(label);
    }
}

bool CQtDialogHost::GetControlSize(int nID, int& nWidth, int& nHeight) const
{
    const QWidget* widget = dlgItem(nID);
    if (!widget)
        return false;
    nWidth = widget->width();
    nHeight = widget->height();
    return true;
}

void CQtDialogHost::SetRoutePicture(int nID, const CRoutePicture* pPicture)
{
    if (auto* view = qobject_cast<CRoutePictureView*>(dlgItem(nID)))
        view->setPicture(pPicture);
}

std::string CQtDialogHost::GetControlText(int nID) const
{
    if (auto* label = qobject_cast<QLabel*>(dlgItem(nID)))
        return ToLocal8Bit(label->text());
    return {};
}

bool CQtDialogHost::ChooseFile(const CFileChoice& choice, std::string& strPath)
{
    // The toolkit's file dialogs have no read-only check box to hide.
    CFileOrFolderDialog dialog(this, QString::fromStdString(choice.strTitle), choice.bOpenFileDialog && choice.bFolderToo);
    dialog.setAcceptMode(choice.bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(!choice.bOpenFileDialog                   ? QFileDialog::AnyFile
                       : choice.bFolderToo || choice.bFolderOnly ? QFileDialog::Directory
                                                                 : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ShowDirsOnly, choice.bFolderOnly);
    if (choice.bOpenFileDialog && choice.bFolderToo) {
        // The toolkit's own dialog, which can show the files in Directory mode.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::ShowDirsOnly, false);
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !choice.bOverwritePrompt);
    QStringList nameFilters;
    for (const CFileFilter& filter : choice.filters)
        nameFilters << nameFilterFor(filter);
    dialog.setNameFilters(nameFilters);
    QString suffix = QString::fromStdString(choice.strDefaultExt);
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);

    const QString folder = FromLocal8Bit(choice.strInitialFolder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    if (!choice.strFileName.empty())
        dialog.selectFile(FromLocal8Bit(choice.strFileName));

    QString path;
    const bool bChosen = m_runFileDialog(dialog, path);
    takeBackActivation();
    if (!bChosen || path.isEmpty())
        return false;
    strPath = ToLocal8Bit(path);
    return true;
}

bool CQtDialogHost::ConfirmOverwrite(const std::string& strTitle, const std::string& strPath,
                                     const std::string& strQuestion)
{
    // The question asked, else the words (and the translation) of the save dialog's own.
    const QString text = !strQuestion.empty()
                             ? QString::fromStdString(strQuestion)
                             : QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                   .arg(QFileInfo(FromLocal8Bit(strPath)).fileName());
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(strTitle), text, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setDefaultButton(QMessageBox::No);
    const bool bYes = box.exec() == QMessageBox::Yes;
    takeBackActivation();
    return bYes;
}

void CQtDialogHost::takeBackActivation()
{
    raise();
    activateWindow();
}

std::string CQtDialogHost::GetProfileString(const std::string& strSection, const std::string& strEntry) const
{
    return ToLocal8Bit(Settings().value(SettingsKey(strSection, strEntry)).toString());
}

void CQtDialogHost::WriteProfileString(const std::string& strSection, const std::string& strEntry,
                                       const std::string& strValue)
{
    Settings().setValue(SettingsKey(strSection, strEntry), FromLocal8Bit(strValue));
}

void CQtDialogHost::SetWaypointRows(int nID, const std::vector<CWaypointRow>& rows)
{
    if (auto* table = qobject_cast<CWaypointTable*>(dlgItem(nID)))
        table->setRows(rows);
}

void CQtDialogHost::SetRouteMark(int nID, int nWaypoint)
{
    if (auto* view = qobject_cast<CRoutePictureView*>(dlgItem(nID)))
        view->setMark(nWaypoint);
}

void CQtDialogHost::SetClientSize(int nWidth, int nHeight)
{
    if (minimumSize() == maximumSize())
        return;
    // Never smaller than the template, nor larger than the screen.
    QSize size = QSize(nWidth, nHeight).expandedTo(m_templateSize);
    if (const QScreen* pScreen = screen())
        size = size.boundedTo(pScreen->availableGeometry().size()).expandedTo(m_templateSize);
    resize(size);
}

void CQtDialogHost::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int nExtraWidth = width() - m_templateSize.width();
    const int nExtraHeight = height() - m_templateSize.height();
    for (const CControlTemplate& control : m_template.controls) {
        QWidget* widget = dlgItem(control.nID);
        if (!widget)
            continue;  // not built yet
        const QRect at = m_templateRects[control.nID];
        const CControlRect place = ResizeControl(control, {at.x(), at.y(), at.width(), at.height()}, nExtraWidth,
                                                 nExtraHeight);
        widget->setGeometry(place.x, place.y, place.cx, place.cy);
    }
    placeBatchWidgets();
    if (m_centredFrameSize.isValid() && m_sizeTold.interval() > 0)
        m_sizeTold.start();
}

void CQtDialogHost::EnableControl(int nID, bool bEnable)
{
    if (QWidget* widget = dlgItem(nID))
        widget->setEnabled(bEnable);
}

bool CQtDialogHost::ShowInFolder(const std::string& strPath)
{
    // The folder, in the file manager the desktop opens folders with.
    const QString folder = QFileInfo(FromLocal8Bit(strPath)).absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CQtDialogHost::SetIcon(int nIconID)
{
    // Every size the resources hold, so that small ones are shown as drawn.
    const QDir sizes(QStringLiteral(":/icons/%1").arg(nIconID));
    QIcon icon;
    for (const QString& name : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(name));
    setWindowIcon(icon);
}

void CQtDialogHost::DragAcceptFiles()
{
    setAcceptDrops(true);
}

void CQtDialogHost::EndDialog(int nResult)
{
    done(nResult);
}

void CQtDialogHost::PostTask(std::function<void()> fnTask)
{
    // A queued call is dropped with the window should it go first.
    QMetaObject::invokeMethod(this, std::move(fnTask), Qt::QueuedConnection);
}

void CQtDialogHost::accept()
{
    m_dlg.OnCommand(IDOK);
}

void CQtDialogHost::reject()
{
    m_dlg.OnCommand(IDCANCEL);
}

void CQtDialogHost::fitToScreen(QSize baseUnits)
{
    // A screen lower than the template at its scale (a laptop at 200%): the
    // picture and the waypoint list give up height in proportion to their
    // own, down to a strip of the route (16 dialog units) and the list's
    // headings and a row (20), and what lies below each moves up, as on
    // Windows. The window's smallest size is what is left.
    const QScreen* pScreen = screen();
    if (!pScreen)
        return;
    const int nFrame = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 8;
    const int nNeeded = m_templateSize.height() + nFrame - pScreen->availableGeometry().height();
    if (nNeeded <= 0)
        return;
    int nShrinkable = 0, nRoom = 0;
    for (const CControlTemplate& control : m_template.controls) {
        if (control.nKind != CONTROL_PICTURE && control.nKind != CONTROL_LISTVIEW)
            continue;
        const int nLowest = mapDialogRect(0, 0, 0, control.nKind == CONTROL_PICTURE ? 16 : 20, baseUnits).height();
        nShrinkable += m_templateRects[control.nID].height();
        nRoom += std::max(0, m_templateRects[control.nID].height() - nLowest);
    }
    if (nShrinkable <= 0 || nRoom <= 0)
        return;
    const int nTaken = std::min(nNeeded, nRoom);
    std::map<int, int> trims;
    int nLeft = nTaken;
    for (const CControlTemplate& control : m_template.controls) {
        if (control.nKind != CONTROL_PICTURE && control.nKind != CONTROL_LISTVIEW)
            continue;
        const QRect at = m_templateRects[control.nID];
        const int nLowest = mapDialogRect(0, 0, 0, control.nKind == CONTROL_PICTURE ? 16 : 20, baseUnits).height();
        const int nTrim = std::min({nLeft, std::max(0, at.height() - nLowest),
                                    (nTaken * at.height() + nShrinkable - 1) / nShrinkable});
        trims[control.nID] = nTrim;
        nLeft -= nTrim;
    }
    const std::map<int, QRect> before = m_templateRects;
    for (const auto& [nShrinking, nTrim] : trims) {
        const QRect shrinking = before.at(nShrinking);
        for (auto& [nID, place] : m_templateRects) {
            if (nID == nShrinking)
                place.setHeight(place.height() - nTrim);
            else if (before.at(nID).top() >= shrinking.bottom())
                place.translate(0, -nTrim);
        }
    }
    m_templateSize.setHeight(m_templateSize.height() - (nTaken - nLeft));
    setMinimumSize(m_templateSize);
    resize(m_templateSize);
    for (const auto& [nID, place] : m_templateRects)
        m_controls[nID]->setGeometry(place);
}

void CQtDialogHost::centreOnScreen()
{
    QScreen* pScreen = screen();
    if (!pScreen)
        return;
    const QRect available = pScreen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    // Larger than the screen (a small screen at a large scale): the title
    // bar and the left edge stay on it, so that the window can be moved.
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    move(frame.topLeft());
    m_centredFrameSize = frameGeometry().size();
    // Once the window manager's frame is known, the place is final.
    if (m_centredFrameSize != size())
        m_bCentring = false;
}

void CQtDialogHost::setVisible(bool bVisible)
{
    // Placed before the toolkit would place it itself (on the screen under
    // the mouse, allowing for a frame it guesses).
    const bool bFirstShow = bVisible && !m_centredFrameSize.isValid();
    if (bFirstShow)
        centreOnScreen();
    QDialog::setVisible(bVisible);
    // The window manager frames the window only once it is mapped, and the
    // frame, unknown until then, moves the centre: the window's exposure
    // tells when to centre once more.
    if (bFirstShow && m_bCentring && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool CQtDialogHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_bCentring && isVisible()
        && frameGeometry().size() != m_centredFrameSize)
        centreOnScreen();
    return QDialog::eventFilter(watched, event);
}

void CQtDialogHost::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CQtDialogHost::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    std::vector<std::string> dropped;
    for (const QString& path : paths)
        dropped.push_back(ToLocal8Bit(path));
    m_dlg.OnDropPaths(dropped);
}

int CDialog::DoModal()
{
    const CDialogTemplate* pTemplate = FindDialogTemplate(GetTemplateID());
    if (!pTemplate)
        return -1;
    CQtDialogHost host(*this, *pTemplate);
    return host.exec();
}
