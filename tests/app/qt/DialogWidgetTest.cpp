#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "StatusTexts.h"
#include "TestFiles.h"
#include "app/RoutemillApp.h"
#include "app/RoutemillDlg.h"
#include "app/qt/BatchProgress.h"
#include "app/qt/NoteLabel.h"
#include "app/qt/PathLabel.h"
#include "app/qt/RoutePictureView.h"
#include "app/qt/WaypointTable.h"
#include "app/qt/QtDialogHost.h"
#include "model/InputKind.h"
#include "res/DialogTemplate.h"
#include "text/PathText.h"

namespace {

std::string Local8Bit(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

QString FromLocal8Bit(const std::string& strText)
{
    return QFile::decodeName(QByteArray::fromStdString(strText));
}

// The folders the file dialogs remember, as every run of the dialog sees them.
QSettings RoutemillSettings()
{
    return QSettings(QStringLiteral("Routemill"), QStringLiteral("Routemill"));
}

// What a file dialog was set up with when the dialog ran it.
struct CFileDialogSeen {
    QString title;
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
    QStringList nameFilters;
    QString defaultSuffix;
    bool bConfirmOverwrite;
    bool bHideFilterDetails;
    std::string strDirectory;  // the folder it opened in
    QStringList selected;      // the file it proposed
};

// Whether a Qt name filter's patterns take the file name, as the file
// dialog matches them here: with regard to case.
bool FilterTakes(const QString& nameFilter, const QString& fileName)
{
    // "Name (a b)": the patterns are in the last parentheses.
    const qsizetype nOpen = nameFilter.lastIndexOf(QLatin1Char('('));
    const QStringList patterns =
        nameFilter.mid(nOpen + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        return QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(fileName).hasMatch();
    });
}

// The real dialog on real widgets, shown offscreen; file dialogs are answered
// from a queue (a path, or nullopt to cancel) instead of being shown.
class DialogWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RoutemillSettings().clear();
        OpenDialog();
    }

    // A new dialog in place of the present one, as in a new run.
    void OpenDialog()
    {
        m_host.reset();
        m_dlg = std::make_unique<CRoutemillDlg>();
        m_host = std::make_unique<CQtDialogHost>(*m_dlg, g_routemillDialog, [this](QFileDialog& dialog, QString& path) {
            m_seen.push_back({dialog.windowTitle(), dialog.acceptMode(), dialog.fileMode(), dialog.nameFilters(),
                              dialog.defaultSuffix(), !dialog.testOption(QFileDialog::DontConfirmOverwrite),
                              dialog.testOption(QFileDialog::HideNameFilterDetails),
                              Local8Bit(dialog.directory().absolutePath()), dialog.selectedFiles()});
            if (m_whileFileDialogRuns)
                m_whileFileDialogRuns();
            std::optional<std::string> answer;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            if (!answer)
                return false;
            path = FromLocal8Bit(*answer);
            return true;
        });
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    }

    QPushButton* Button(int nID) const { return qobject_cast<QPushButton*>(m_host->dlgItem(nID)); }
    std::string Line(int nID) const { return Local8Bit(qobject_cast<QLabel*>(m_host->dlgItem(nID))->text()); }
    CPathLabel* PathLine(int nID) const { return qobject_cast<CPathLabel*>(m_host->dlgItem(nID)); }
    void Click(int nID, std::optional<std::string> answer = std::nullopt)
    {
        if (nID == IDC_INPUT_FILE || nID == IDC_OUTPUT_FILE)
            m_answers.push_back(std::move(answer));
        QTest::mouseClick(Button(nID), Qt::LeftButton);
    }
    // Drags url over the window and drops it; true when the drop was accepted.
    bool Drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = m_host->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_host.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_host.get(), &drop);
        return drop.isAccepted();
    }

    CTempDir m_dir;
    std::unique_ptr<CRoutemillDlg> m_dlg;
    std::unique_ptr<CQtDialogHost> m_host;
    std::deque<std::optional<std::string>> m_answers;
    std::vector<CFileDialogSeen> m_seen;
    std::function<void()> m_whileFileDialogRuns;  // what happens while a file dialog is up
};

// Suites named after what they drive, on the same fixture.
using RoutemillWindow = DialogWidgetTest;
using ConvertButton = DialogWidgetTest;
using PathLines = DialogWidgetTest;

// Takes the file URLs the desktop would open, so that no file manager starts.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    CUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl"); }
    ~CUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<QUrl> m_urls;
public slots:
    void openUrl(const QUrl& url) { m_urls.push_back(url); }
};

}  // namespace

// After a conversion the line under Success! says what was written, and Show
// in Folder (greyed out until then) opens its folder in the file manager.
TEST_F(ConvertButton, SaysWhatWasWrittenAndShowsItsFolder)
{
    CUrlCatcher catcher;
    EXPECT_FALSE(Button(IDC_SHOW_FOLDER)->isEnabled());
    EXPECT_EQ(Button(IDC_SHOW_FOLDER)->text(), "Show in &Folder");
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    Click(IDC_OUTPUT_FILE, m_dir.Path("KSEA-KPDX.FP"));
    Click(IDC_CONVERT);

    EXPECT_EQ(Line(IDC_RESULT), "Success!");
    EXPECT_EQ(Line(IDC_RESULT_REASON).rfind("6 waypoints written to KSEA-KPDX.FP in ", 0), 0u)
        << Line(IDC_RESULT_REASON);
    ASSERT_TRUE(Button(IDC_SHOW_FOLDER)->isEnabled());
    Click(IDC_SHOW_FOLDER);
    ASSERT_EQ(catcher.m_urls.size(), 1u);
    EXPECT_EQ(Local8Bit(catcher.m_urls[0].toLocalFile()),
              Local8Bit(QFileInfo(FromLocal8Bit(m_dir.Path("KSEA-KPDX.FP"))).absolutePath()));
}

// The picture box says what to do before a plan is chosen, and is read by
// screen readers as an image: the summary its name, the warnings its description.
TEST_F(RoutemillWindow, PictureIsAnImageThatSaysWhatToDoWhileEmpty)
{
    auto* view = qobject_cast<CRoutePictureView*>(m_host->dlgItem(IDC_ROUTE_PICTURE));
    ASSERT_NE(view, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Description), "Choose or drop a flight plan");

    // The words are painted: the empty box differs from a plain one.
    const QImage said = view->grab().toImage();
    view->setEmptyText(QString());
    const QImage plain = view->grab().toImage();
    EXPECT_NE(said, plain);
    view->setEmptyText(QStringLiteral("Choose or drop a flight plan"));

    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->picture() != nullptr; }, 60000));
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), view->picture()->measure.strSummary);
}

TEST_F(RoutemillWindow, StartsWithNoInputAndExitFocusedAsDefault)
{
    EXPECT_EQ(Line(IDC_INPUT_STATUS), kNoInput);
    EXPECT_EQ(Line(IDC_INPUT_PATH), "");
    EXPECT_EQ(Line(IDC_OUTPUT_PATH), "");
    EXPECT_EQ(Line(IDC_RESULT), "");

    EXPECT_TRUE(Button(IDOK)->isDefault());
    EXPECT_EQ(m_host->focusWidget(), Button(IDOK));
    EXPECT_EQ(m_host->windowTitle(), "Routemill");
    EXPECT_FALSE(m_host->windowIcon().isNull());
    EXPECT_TRUE(m_host->acceptDrops());
}

TEST_F(RoutemillWindow, IsACentredTopLevelWindowThatGrowsButNeverShrinks)
{
    EXPECT_TRUE(m_host->isWindow());
    EXPECT_EQ(m_host->parentWidget(), nullptr);  // its own taskbar entry
    const QSize templateSize = CQtDialogHost::mapDialogRect(0, 0, g_routemillDialog.cx, g_routemillDialog.cy,
                                                            CQtDialogHost::dialogBaseUnits(m_host->font()))
                                   .size();
    EXPECT_EQ(m_host->minimumSize(), templateSize);
    EXPECT_EQ(m_host->size(), templateSize);
    EXPECT_GT(m_host->maximumWidth(), templateSize.width());
    EXPECT_GT(m_host->maximumHeight(), templateSize.height());
    const Qt::WindowFlags flags = m_host->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    const QPoint screenCentre = m_host->screen()->availableGeometry().center();
    const QPoint windowCentre = m_host->frameGeometry().center();
    EXPECT_LE((screenCentre - windowCentre).manhattanLength(), 2);
}

TEST_F(RoutemillWindow, TabOrderFollowsTheTemplateAndTextLinesTakeNoFocus)
{
    const QWidget* expected[] = {Button(IDOK),        Button(IDC_INPUT_FILE),          Button(IDC_OUTPUT_FILE),
                                 Button(IDC_CONVERT), Button(IDC_SHOW_FOLDER), m_host->dlgItem(IDC_WAYPOINT_LIST),
                                 Button(IDC_NAVDATA), Button(IDOK)};
    const QWidget* widget = expected[0];
    for (const QWidget* next : std::span(expected).subspan(1)) {
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !m_host->isAncestorOf(widget));
        EXPECT_EQ(widget, next);
    }
    for (int nID : {IDC_INPUT_PATH, IDC_OUTPUT_PATH, IDC_INPUT_STATUS, IDC_RESULT})
        EXPECT_EQ(m_host->dlgItem(nID)->focusPolicy(), Qt::NoFocus);
    // A click in a reason line gives it the focus, for Ctrl+C; Tab passes it by.
    for (int nID : {IDC_INPUT_REASON, IDC_RESULT_REASON})
        EXPECT_EQ(m_host->dlgItem(nID)->focusPolicy(), Qt::ClickFocus);
}

// Every control inside the window, none over another: a line added to the
// template must find room of its own.
TEST_F(RoutemillWindow, ControlsLieInsideTheWindowWithoutOverlapping)
{
    for (const CControlTemplate& control : g_routemillDialog.controls) {
        SCOPED_TRACE(control.nID);
        const QRect rect = m_host->dlgItem(control.nID)->geometry();
        EXPECT_TRUE(m_host->rect().contains(rect));
        for (const CControlTemplate& other : g_routemillDialog.controls) {
            if (other.nID != control.nID) {
                EXPECT_FALSE(rect.intersects(m_host->dlgItem(other.nID)->geometry())) << other.nID;
            }
        }
    }
}

// Alt and the underlined letter press a button; the text shown is the
// button's name without the marker.
TEST_F(RoutemillWindow, AltShortcutsPressTheButtons)
{
    m_host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_host.get()));
    // A button pressed by its shortcut shows itself pressed for a moment first.
    const auto press = [this](Qt::Key key, const std::function<bool()>& done) {
        QTest::keyClick(m_host.get(), key, Qt::AltModifier);
        return QTest::qWaitFor(done, 2000);
    };

    EXPECT_TRUE(press(Qt::Key_I, [this] { return m_seen.size() == 1; }));
    EXPECT_EQ(m_seen.back().acceptMode, QFileDialog::AcceptOpen);
    m_answers.push_back(m_dir.Path("out.FP"));
    EXPECT_TRUE(press(Qt::Key_O, [this] { return m_seen.size() == 2; }));
    EXPECT_EQ(m_seen.back().acceptMode, QFileDialog::AcceptSave);
    m_dlg->OnDropFiles(SamplePath("KSEA-KPDX.fms"));
    EXPECT_TRUE(press(Qt::Key_C, [this] { return Line(IDC_RESULT) == kSuccess; }));
    EXPECT_TRUE(press(Qt::Key_X, [this] { return !m_host->isVisible(); }));
    EXPECT_EQ(m_host->result(), IDOK);
}

TEST_F(RoutemillWindow, EnterEscapeAndCloseEndTheDialog)
{
    struct Row {
        const char* name;
        std::function<void(QDialog&)> act;
        int nResult;
    };
    const Row rows[] = {
        {"enter presses exit", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); }, IDOK},
        {"exit clicked", [this](QDialog&) { QTest::mouseClick(Button(IDOK), Qt::LeftButton); }, IDOK},
        {"escape", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](QDialog& dialog) { dialog.close(); }, IDCANCEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_host->setResult(0);
        m_host->show();
        Button(IDOK)->setFocus();

        row.act(*m_host);

        EXPECT_FALSE(m_host->isVisible());
        EXPECT_EQ(m_host->result(), row.nResult);
    }
}

// A file choice reaches the toolkit's dialog: mode, types, folder, proposed
// name, extension and overwrite question.
TEST_F(RoutemillWindow, FileDialogsAreSetUpFromTheChoice)
{
    const std::string plans = m_dir.Path("plans");
    std::filesystem::create_directories(plans);
    const std::string input = plans + "/KSEA-KPDX.fms";
    WriteFileBytes(input, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    Click(IDC_INPUT_FILE, input);
    Click(IDC_OUTPUT_FILE, std::nullopt);
    ASSERT_EQ(m_seen.size(), 2u);

    const CFileDialogSeen& open = m_seen[0];
    EXPECT_EQ(open.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(open.defaultSuffix, "");
    EXPECT_TRUE(open.bHideFilterDetails);  // the entries read as their names alone
    ASSERT_EQ(open.nameFilters.size(), 3);
    // The plans first, in whatever case their names are written; then the
    // planners' flight files, told by their content; then every file.
    for (const char* name : {"KSEA.pln", "KSEA.PLN", "KSEA.fms", "KSEA.FMS", "KSEA.lnmpln", "KSEA.fpl", "KSEA.FPL"})
        EXPECT_TRUE(FilterTakes(open.nameFilters[0], name)) << name;
    for (const char* name : {"KSEA.txt", "KSEA.FP", "pln", "KSEA.xml", "KSEA.json"})
        EXPECT_FALSE(FilterTakes(open.nameFilters[0], name)) << name;
    for (const char* name : {"ofp.xml", "ofp.json"})
        EXPECT_TRUE(FilterTakes(open.nameFilters[1], name)) << name;
    for (const char* name : {"KSEA.txt", "README", "KSEA.pln"})
        EXPECT_TRUE(FilterTakes(open.nameFilters[2], name)) << name;

    const CFileDialogSeen& save = m_seen[1];
    EXPECT_EQ(save.acceptMode, QFileDialog::AcceptSave);
    EXPECT_EQ(save.defaultSuffix, "FP");
    EXPECT_TRUE(save.bConfirmOverwrite);
    EXPECT_EQ(save.strDirectory, plans);
    EXPECT_EQ(save.selected, QStringList{FromLocal8Bit(plans + "/KSEA-KPDX.FP")});
    ASSERT_EQ(save.nameFilters.size(), 1);
    EXPECT_TRUE(FilterTakes(save.nameFilters[0], "KSEA.fp"));
    EXPECT_FALSE(FilterTakes(save.nameFilters[0], "KSEA.fms"));
}

TEST(nameFilterFor, MatchesAsOnWindows)
{
    struct Row {
        const char* name;
        const char* patterns;
        const char* file;
        bool bTaken;
    };
    const Row rows[] = {
        {"star dot star is every file", "*.*", "KSEA.FP", true},
        {"also one without a dot", "*.*", "README", true},
        {"upper case also matches lower case", "*.FP", "KSEA.fp", true},
        {"lower case also matches upper case", "*.fp", "KSEA.FP", true},
        {"mixed case pattern", "*.Fp", "KSEA.fP", false},  // only the pattern as written, lower and upper
        {"second of two patterns", "*.pln;*.fms", "KSEA.FMS", true},
        {"neither of two patterns", "*.pln;*.fms", "KSEA.fmsx", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString filter = CQtDialogHost::nameFilterFor({"Files", row.patterns});
        EXPECT_TRUE(filter.startsWith("Files (")) << filter.toStdString();
        EXPECT_EQ(FilterTakes(filter, row.file), row.bTaken) << filter.toStdString();
    }
}

TEST(mapDialogRect, RoundsEachCornerLikeWindows)
{
    struct Row {
        const char* name;
        QRect du;
        QSize baseUnits;
        QRect expected;
    };
    const Row rows[] = {
        {"exit button at 6 x 13", {243, 99, 170, 14}, {6, 13}, {365, 161, 255, 23}},
        {"whole dialog at 6 x 13", {0, 0, 420, 120}, {6, 13}, {0, 0, 630, 195}},
        {"input path at 7 x 13", {83, 10, 330, 8}, {7, 13}, {145, 16, 578, 13}},
        {"input file at 8 x 16", {7, 7, 50, 14}, {8, 16}, {14, 14, 100, 28}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CQtDialogHost::mapDialogRect(row.du.x(), row.du.y(), row.du.width(), row.du.height(), row.baseUnits),
                  row.expected);
    }
}

TEST_F(RoutemillWindow, DroppedFileReachesTheDialog)
{
    const std::string dropped = m_dir.Path("dropped.txt");
    WriteFileBytes(dropped, "Hello\n");
    EXPECT_TRUE(Drop({QUrl::fromLocalFile(FromLocal8Bit(dropped))}));
    EXPECT_EQ(Line(IDC_INPUT_PATH), dropped);
    EXPECT_EQ(Line(IDC_INPUT_STATUS), kInvalid);
    EXPECT_TRUE(m_seen.empty());  // no file dialog for the drop

    // A web address is not a file to take; a folder is a batch, which asks
    // for the folder to write into (cancelled here: nothing changes).
    EXPECT_FALSE(Drop({QUrl("https://example.com/plan.fms")}));
    WriteFileBytes(m_dir.Path("plan.fms"), ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    m_answers.push_back(std::nullopt);
    EXPECT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(m_dir.Path("")))}));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen.back().fileMode, QFileDialog::Directory);
    EXPECT_EQ(Line(IDC_INPUT_PATH), dropped);
}

// Several plans dropped at once: the folder asked for, each converted into
// it on a worker, a line each over the picture and the totals on the result
// line; the progress is gone at the end.
TEST_F(RoutemillWindow, SeveralDroppedPlansAreConvertedIntoAFolder)
{
    std::filesystem::create_directory(PathOf(m_dir.Path("out")));
    const std::string a = m_dir.Path("a.pln"), b = m_dir.Path("b.fms"), junk = m_dir.Path("junk.pln");
    WriteFileBytes(a, ReadFileBytes(SamplePath("EGLL-LFPG.pln")));
    WriteFileBytes(b, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    WriteFileBytes(junk, "Hello\n");
    m_answers.push_back(m_dir.Path("out"));

    EXPECT_TRUE(Drop({QUrl::fromLocalFile(FromLocal8Bit(a)), QUrl::fromLocalFile(FromLocal8Bit(b)),
                      QUrl::fromLocalFile(FromLocal8Bit(junk))}));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen.back().fileMode, QFileDialog::Directory);
    // The timeout only guards against a hang.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Line(IDC_RESULT) == "2 converted, 1 refused, 0 not written"; }, 60000))
        << Line(IDC_RESULT);

    QPlainTextEdit* lines = m_host->resultLines();
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->isVisible());
    EXPECT_EQ(lines->geometry(), m_host->dlgItem(IDC_ROUTE_PICTURE)->geometry());
    const QStringList shown = lines->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], "a.pln: Success! a.FP written");
    EXPECT_EQ(shown[1], "b.fms: Success! b.FP written");
    EXPECT_TRUE(shown[2].startsWith("junk.pln: Error reading flight plan file! junk.pln: ")) << shown[2].toStdString();
    EXPECT_TRUE(std::filesystem::exists(PathOf(m_dir.Path("out/a.FP"))));
    EXPECT_TRUE(std::filesystem::exists(PathOf(m_dir.Path("out/b.FP"))));
    EXPECT_TRUE(m_host->batchProgress() == nullptr || !m_host->batchProgress()->isVisible());

    // The progress shows only once a batch has lasted a moment; its Cancel reaches the dialog.
    m_host->ShowProgress(0, 3);
    CBatchProgress* progress = m_host->batchProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([progress] { return progress->isVisible(); }, 60000));
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(progress->cancelButton()->isEnabled());
    m_host->ShowProgress(0, 0);
    EXPECT_FALSE(progress->isVisible());

    // An input chosen brings the picture back.
    Click(IDC_INPUT_FILE, a);
    EXPECT_FALSE(lines->isVisible());
}

// A recognised input's route is read on a worker and painted, once the event
// loop has run, in the palette's colours at the control's size; screen
// readers get its summary. A refused input has none.
TEST_F(RoutemillWindow, RoutePictureFollowsTheInputInThePalettesColours)
{
    auto* view = qobject_cast<CRoutePictureView*>(m_host->dlgItem(IDC_ROUTE_PICTURE));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->picture(), nullptr);

    // A dark theme: black sea, an orange highlight for the route.
    QPalette dark = view->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(255, 128, 0));
    view->setPalette(dark);

    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    // The timeout only guards against a hang.
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->picture() != nullptr; }, 60000));
    EXPECT_EQ(view->picture()->nWidth, view->width());
    EXPECT_EQ(view->picture()->nHeight, view->height());
    EXPECT_EQ(Line(IDC_ROUTE_SUMMARY).rfind("KSEA → KPDX · ", 0), 0u) << Line(IDC_ROUTE_SUMMARY);
    EXPECT_EQ(view->accessibleName(), FromLocal8Bit(Line(IDC_ROUTE_SUMMARY)));

    const QImage image = view->grab().toImage();
    int nRoute = 0, nSea = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            nRoute += colour == QColor(255, 128, 0);
            nSea += colour == QColor(Qt::black);
        }
    }
    EXPECT_GT(nRoute, 50);
    EXPECT_GT(nSea, 50);

    const std::string refused = m_dir.Path("hello.txt");
    WriteFileBytes(refused, "Hello\n");
    Click(IDC_INPUT_FILE, refused);
    EXPECT_EQ(view->picture(), nullptr);
    EXPECT_EQ(Line(IDC_ROUTE_SUMMARY), "");
}

// The lines under the status and the result line: quiet, cut at the end
// when long, the whole text in the tooltip.
TEST_F(RoutemillWindow, ReasonLinesShowWhyWithTheWholeTextAsTooltip)
{
    const std::string input = m_dir.Path("notes.txt");
    WriteFileBytes(input, "Hello\n");
    Click(IDC_INPUT_FILE, input);
    Click(IDC_OUTPUT_FILE, m_dir.Path("out.FP"));
    Click(IDC_CONVERT);

    EXPECT_EQ(Line(IDC_RESULT), kReadError);
    const std::string tooLong = m_dlg->m_strInputReason + " " + std::string(400, 'x') + " end";
    for (const auto& [nID, reason] : {std::pair{IDC_INPUT_REASON, m_dlg->m_strInputReason},
                                      std::pair{IDC_RESULT_REASON, m_dlg->m_strResultReason}}) {
        SCOPED_TRACE(nID);
        auto* line = qobject_cast<CNoteLabel*>(m_host->dlgItem(nID));
        ASSERT_NE(line, nullptr);
        ASSERT_NE(reason, "");
        EXPECT_EQ(Line(nID), reason);
        EXPECT_EQ(Local8Bit(line->toolTip()), reason);
        EXPECT_EQ(Local8Bit(line->shownText()), reason);

        m_host->SetControlText(nID, tooLong);
        EXPECT_EQ(Local8Bit(line->toolTip()), tooLong);
        EXPECT_TRUE(line->shownText().endsWith(QChar(0x2026))) << line->shownText().toStdString();
        EXPECT_TRUE(tooLong.starts_with(Local8Bit(line->shownText().chopped(1))));
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->shownText()), line->contentsRect().width());
        m_host->SetControlText(nID, reason);
    }

    // Cleared with the line it explains.
    Click(IDC_OUTPUT_FILE, m_dir.Path("other.FP"));
    EXPECT_EQ(Line(IDC_RESULT_REASON), "");
    EXPECT_EQ(m_host->dlgItem(IDC_RESULT_REASON)->toolTip(), "");
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(Line(IDC_INPUT_REASON), "");
}

// The reason lines are quieter than the text but read at 4.5:1 at least, in
// the light palette and in a dark one, and a grey placeholder that stands at
// only 3.9:1 is brought towards the text colour.
TEST_F(RoutemillWindow, ReasonLinesReadAtFourAndAHalfToOne)
{
    QPalette dark = m_host->palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::PlaceholderText, QColor(0x77, 0x77, 0x77));
    QPalette greyOnGrey = m_host->palette();
    greyOnGrey.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    greyOnGrey.setColor(QPalette::WindowText, QColor(0, 0, 0));
    greyOnGrey.setColor(QPalette::PlaceholderText, QColor(0x7a, 0x7a, 0x7a));
    ASSERT_LT(CNoteLabel::contrast(QColor(0x7a, 0x7a, 0x7a), QColor(0xef, 0xef, 0xef)), 4.0);

    const std::pair<const char*, std::optional<QPalette>> rows[] = {
        {"the platform's palette", std::nullopt}, {"dark", dark}, {"grey on grey", greyOnGrey}};
    for (const auto& [name, palette] : rows) {
        SCOPED_TRACE(name);
        if (palette)
            m_host->setPalette(*palette);
        for (int nID : {IDC_INPUT_REASON, IDC_RESULT_REASON}) {
            const QWidget* line = m_host->dlgItem(nID);
            const QColor text = line->palette().color(QPalette::WindowText);
            const QColor face = line->palette().color(QPalette::Window);
            EXPECT_GE(CNoteLabel::contrast(text, face), 4.5) << text.name().toStdString();
            EXPECT_NE(text, m_host->palette().color(QPalette::WindowText))  // still quieter
                << m_host->palette().color(QPalette::PlaceholderText).name(QColor::HexArgb).toStdString() << " on "
                << face.name().toStdString();
        }
    }
}

// The route's findings and a reader's warnings are drawn in the theme's
// warning colour, a red that reads at 4.5:1, and follow a change of theme;
// other text under them goes back to the theme's colours.
TEST_F(RoutemillWindow, WarningsDrawnInTheThemesWarningColour)
{
    QPalette dark = m_host->palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QPalette highContrast = m_host->palette();
    highContrast.setColor(QPalette::Window, Qt::black);
    highContrast.setColor(QPalette::WindowText, Qt::white);

    const std::pair<int, std::string> warnings[] = {
        {IDC_ROUTE_FINDINGS, "Warning: waypoint 3 is 4000 km from its neighbours\nWarning: 2 more points look wrong"},
        {IDC_RESULT_REASON, "warning: the plan names no departure runway"}};
    const std::pair<const char*, std::optional<QPalette>> rows[] = {
        {"the platform's palette", std::nullopt}, {"dark", dark}, {"high contrast", highContrast}};
    for (const auto& [name, palette] : rows) {
        SCOPED_TRACE(name);
        if (palette)
            m_host->setPalette(*palette);
        const QColor warning = CNoteLabel::warningColour(m_host->palette());
        EXPECT_GT(warning.redF(), warning.greenF() + 0.25) << warning.name().toStdString();
        for (const auto& [nID, text] : warnings) {
            SCOPED_TRACE(nID);
            m_host->SetControlText(nID, text);
            const QWidget* line = m_host->dlgItem(nID);
            const QColor shown = line->palette().color(QPalette::WindowText);
            EXPECT_EQ(shown.name(), warning.name());
            EXPECT_GE(CNoteLabel::contrast(shown, line->palette().color(QPalette::Window)), 4.5);
        }
    }
    // The theme changed while a warning is shown: the warning follows it.
    m_host->SetControlText(IDC_ROUTE_FINDINGS, warnings[0].second);
    m_host->setPalette(dark);
    EXPECT_EQ(m_host->dlgItem(IDC_ROUTE_FINDINGS)->palette().color(QPalette::WindowText).name(),
              CNoteLabel::warningColour(dark).name());
    // A reason, and the written line, are no warnings.
    m_host->SetControlText(IDC_ROUTE_FINDINGS, "not a valid flight plan file");
    EXPECT_EQ(m_host->dlgItem(IDC_ROUTE_FINDINGS)->palette().color(QPalette::WindowText).name(),
              m_host->palette().color(QPalette::WindowText).name());
    m_host->SetControlText(IDC_RESULT_REASON, "6 waypoints written to /tmp/EGLL-LFPG.FP");
    EXPECT_EQ(m_host->dlgItem(IDC_RESULT_REASON)->palette().color(QPalette::WindowText).name(),
              CNoteLabel::quietColour(m_host->palette()).name());
}

// A reason is selected with the mouse and copied whole, the part cut off too.
TEST_F(RoutemillWindow, ReasonLineTextIsSelectedAndCopied)
{
    const std::string reason = "Read-only file system: cannot save in /media/" + std::string(300, 'x') + "/plans";
    m_host->SetControlText(IDC_RESULT_REASON, reason);
    auto* line = qobject_cast<CNoteLabel*>(m_host->dlgItem(IDC_RESULT_REASON));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->textInteractionFlags() & Qt::TextSelectableByMouse);

    QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
    EXPECT_EQ(line->selectedText(), "Read");  // the word under the pointer
    line->setSelection(0, int(line->text().size()));
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Local8Bit(QGuiApplication::clipboard()->text()), reason);
}

// A reason that names a folder too long for the line keeps its cause and
// what failed; the folder gives way in its middle and keeps its last name.
TEST_F(RoutemillWindow, ReasonLineShortensTheFolderAndKeepsTheCause)
{
    std::string folder = "/media/ann";
    for (int i = 0; i < 12; ++i)
        folder += "/a folder of plans saved in " + std::to_string(2010 + i);
    folder += "/plans";
    const std::string reason = "Read-only file system: cannot save in " + folder;
    m_host->SetControlText(IDC_RESULT_REASON, reason);

    const auto* line = qobject_cast<CNoteLabel*>(m_host->dlgItem(IDC_RESULT_REASON));
    ASSERT_NE(line, nullptr);
    const std::string shown = Local8Bit(line->shownText());
    EXPECT_TRUE(shown.starts_with("Read-only file system: cannot save in /media/")) << shown;
    EXPECT_TRUE(line->shownText().contains(QStringLiteral("/\u2026/"))) << shown;
    EXPECT_TRUE(shown.ends_with("/plans")) << shown;
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->shownText()), line->contentsRect().width());
    EXPECT_EQ(Local8Bit(line->toolTip()), reason);
}

// When a file dialog or the replace question closes and the window manager
// leaves another window active (or none), the dialog takes the focus back, so
// that Alt+C works at once.
TEST_F(RoutemillWindow, TakesBackTheFocusAfterAFileDialogOrQuestion)
{
    QWidget other;
    other.resize(100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const auto loseFocus = [&] {
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    };

    m_whileFileDialogRuns = loseFocus;
    for (const std::optional<std::string>& answer : {std::optional(SamplePath("KSEA-KPDX.fms")), std::optional<std::string>()}) {
        SCOPED_TRACE(answer ? "chosen" : "cancelled");
        m_answers.push_back(answer);
        m_dlg->OnCommand(IDC_INPUT_FILE);  // not a click, which would activate the window itself
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == m_host.get(); }, 1000));
    }

    loseFocus();
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    m_host->ConfirmOverwrite("Title", m_dir.Path("KSEA-KPDX.FP"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == m_host.get(); }, 1000));
}

// The question before a stale output is replaced: the save dialog's own,
// with No as the answer Enter gives.
TEST_F(RoutemillWindow, ConfirmOverwriteAsksTheSaveDialogsQuestion)
{
    struct Row {
        const char* name;
        QMessageBox::StandardButton button;  // NoButton: Enter
        bool bExpected;
    };
    const Row rows[] = {
        {"yes", QMessageBox::Yes, true},
        {"no", QMessageBox::No, false},
        {"enter", QMessageBox::NoButton, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString title;
        QString text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            if (row.button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(row.button)->click();
        });

        const bool bReplace = m_host->ConfirmOverwrite("Title", m_dir.Path("KSEA-KPDX.FP"));

        EXPECT_EQ(bReplace, row.bExpected);
        EXPECT_EQ(title, "Title");
        EXPECT_EQ(text, QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg("KSEA-KPDX.FP"));
    }
}

TEST_F(RoutemillWindow, SettingsAreKeptAcrossRuns)
{
    m_host->WriteProfileString("FileDialogs", "SaveFolder", m_dir.Path("fp"));
    OpenDialog();
    EXPECT_EQ(m_host->GetProfileString("FileDialogs", "SaveFolder"), m_dir.Path("fp"));
    EXPECT_EQ(m_host->GetProfileString("FileDialogs", "Nothing"), "");

    // Where every run finds it: $XDG_CONFIG_HOME/Routemill/Routemill.conf.
    const std::string conf = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString() + "/Routemill/Routemill.conf";
    ASSERT_TRUE(std::filesystem::exists(conf));
    EXPECT_NE(ReadFileBytes(conf).find(m_dir.Path("fp")), std::string::npos);
}

// Qt sets the C library's locale from the environment; plans must still be
// written with "." under a comma-decimal locale. The one test of the widgets
// under such a locale: the rest of the dialog has no numbers.
TEST_F(ConvertButton, WritesTheSameBytesUnderACommaDecimalLocale)
{
    struct Row {
        const char* name;
        const char* plan;  // nullptr: the X-Plane sample
    };
    const Row rows[] = {
        {"xplane sample", nullptr},
        {"fs9", "[flightplan]\n"
                "departure_id=KSEA, N47* 26.99', W122* 18.71', +000433.00\n"
                "destination_id=KPDX, N45* 35.32', W122* 35.85', +000030.00\n"
                "waypoint.0=KSEA, A, N47* 26.99', W122* 18.71', +000433.00,\n"
                "waypoint.1=K1, OLM, , OLM, V, N46* 58.30', W122* 54.14', +000000.00,\n"},
        {"fsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n"
                "<FlightPlan.FlightPlan>\n"
                "<DepartureID>KSEA</DepartureID><DestinationID>KPDX</DestinationID>\n"
                "<ATCWaypoint id=\"OLM\"><WorldPosition>N46\xC2\xB0 58' 17.92\",W122\xC2\xB0 54' 8.60\",+000000.00"
                "</WorldPosition></ATCWaypoint>\n"
                "</FlightPlan.FlightPlan>\n"
                "</SimBase.Document>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string input = SamplePath("KSEA-KPDX.fms");
        if (row.plan) {
            input = m_dir.Path(row.name);
            WriteFileBytes(input, row.plan);
        }
        Click(IDC_INPUT_FILE, input);
        const auto convert = [&](const char* pszSuffix) {
            const std::string output = m_dir.Path(std::string(row.name) + pszSuffix + ".FP");
            Click(IDC_OUTPUT_FILE, output);
            Click(IDC_CONVERT);
            EXPECT_EQ(Line(IDC_RESULT), kSuccess);
            return ReadFileBytes(output);
        };

        std::string written[2];
        written[0] = convert("");
        {
            const CCommaDecimalLocale comma;
            if (!comma.Active())
                GTEST_SKIP() << "de_DE.UTF-8 is not available";
            written[1] = convert("-comma");
        }

        EXPECT_EQ(written[1], written[0]);
        EXPECT_EQ(written[0].find(','), std::string::npos);
        if (!row.plan) {
            EXPECT_EQ(written[1], ReadTestData("KSEA-KPDX.FP"));
        }
    }
}

TEST(elidePath, KeepsTheFileNameAndGivesUpFoldersFromTheMiddle)
{
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("/home/ann/Documents/Flight Simulator X Files/Routes/KSEA-KPDX.fms");
    struct Row {
        const char* name;
        QString path;
        QString room;      // the line is as wide as this text
        QString expected;  // empty: the same as room
    };
    const Row rows[] = {
        {"fits whole", path, path, {}},
        {"room to spare", QStringLiteral("/KSEA-KPDX.fms"), path, QStringLiteral("/KSEA-KPDX.fms")},
        {"first folder and file name", path, QStringLiteral("/home/\u2026/KSEA-KPDX.fms"), {}},
        {"the folder next to the file comes back first", path, QStringLiteral("/home/\u2026/Routes/KSEA-KPDX.fms"), {}},
        // The long folder left of Routes does not fit; the short one after home does.
        {"then folders after the first", path, QStringLiteral("/home/ann/\u2026/Routes/KSEA-KPDX.fms"), {}},
        {"no room for the first folder", path, QStringLiteral("\u2026/KSEA-KPDX.fms"), {}},
        {"relative path", QStringLiteral("plans/old/routes/KSEA-KPDX.fms"), QStringLiteral("plans/\u2026/KSEA-KPDX.fms"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString expected = row.expected.isEmpty() ? row.room : row.expected;
        EXPECT_EQ(CPathLabel::elidePath(row.path, metrics, metrics.horizontalAdvance(row.room)), expected);
    }

    // Not even the file name fits: its middle goes, its end stays.
    const QString name = CPathLabel::elidePath(path, metrics, metrics.horizontalAdvance(QStringLiteral("KSEA-KPDX")));
    EXPECT_TRUE(name.contains(QChar(0x2026))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral("fms"))) << name.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(name), metrics.horizontalAdvance(QStringLiteral("KSEA-KPDX")));
}

TEST_F(PathLines, ShowTheFileNameOfALongPathAndHoldTheWholePath)
{
    const std::string folder = m_dir.Path("Flight Simulator X Files/Saved flight plans from the last two years/Routes");
    std::filesystem::create_directories(folder);
    const std::string input = folder + "/KSEA-KPDX.fms";
    const std::string output = folder + "/KSEA-KPDX converted for the flight management application.FP";
    WriteFileBytes(input, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));

    Click(IDC_INPUT_FILE, input);
    Click(IDC_OUTPUT_FILE, output);
    Click(IDC_CONVERT);

    EXPECT_EQ(Line(IDC_RESULT), kSuccess);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("KSEA-KPDX.FP"));
    for (const auto& [nID, path] : {std::pair{IDC_INPUT_PATH, input}, std::pair{IDC_OUTPUT_PATH, output}}) {
        SCOPED_TRACE(path);
        const CPathLabel* line = PathLine(nID);
        ASSERT_NE(line, nullptr);
        const QString fileName = QFileInfo(FromLocal8Bit(path)).fileName();
        EXPECT_EQ(Line(nID), path);
        EXPECT_EQ(Local8Bit(line->toolTip()), path);
        EXPECT_TRUE(line->shownText().contains(QChar(0x2026))) << line->shownText().toStdString();
        EXPECT_TRUE(line->shownText().endsWith(QLatin1Char('/') + fileName)) << line->shownText().toStdString();
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->shownText()), line->contentsRect().width());
    }

    // Exit pulls the lines back into the members: the whole paths.
    Click(IDOK);
    EXPECT_EQ(m_dlg->m_strInputFile, input);
    EXPECT_EQ(m_dlg->m_strOutputFile, output);
}

TEST_F(PathLines, ShowAShortPathWhole)
{
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(Local8Bit(PathLine(IDC_INPUT_PATH)->shownText()), SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(Local8Bit(PathLine(IDC_INPUT_PATH)->toolTip()), SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(PathLine(IDC_OUTPUT_PATH)->toolTip(), "");  // nothing chosen
    // The status and result lines are plain lines.
    EXPECT_EQ(PathLine(IDC_INPUT_STATUS), nullptr);
    EXPECT_EQ(PathLine(IDC_RESULT), nullptr);
}

// Each screen in turn (the test programs run with two offscreen screens of
// different sizes): the frame's centre is the centre of the screen's work area.
TEST(CentredWindow, OpensCentredOnItsScreen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=offscreen:configfile=offscreen-two-screens.json";
    for (QScreen* screen : screens) {
        SCOPED_TRACE(screen->name().toStdString());
        CRoutemillDlg dlg;
        CQtDialogHost host(dlg, g_routemillDialog);
        host.setScreen(screen);

        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        EXPECT_EQ(host.screen(), screen);
        const QPoint offset = host.frameGeometry().center() - screen->availableGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();
    }
}

// A window larger than its screen (1280 wide at 2x scaling shows 640 pixels)
// is centred where it fits and otherwise starts at the work area's left and
// top edges, on each screen.
TEST(CentredWindow, KeepsTheLeftAndTopEdgesOnAScreenTooSmall)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=offscreen:configfile=offscreen-two-screens.json";
    for (QScreen* screen : screens) {
        SCOPED_TRACE(screen->name().toStdString());
        const QRect available = screen->availableGeometry();
        CRoutemillDlg dlg;
        CQtDialogHost host(dlg, g_routemillDialog);
        host.setScreen(screen);
        const int nHeight = host.height();
        host.setFixedSize(available.width() + 300, available.height() + 200);

        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        EXPECT_EQ(host.frameGeometry().left(), available.left());
        EXPECT_EQ(host.frameGeometry().top(), available.top());
        // Taller only: still centred across.
        host.hide();
        CRoutemillDlg narrowDlg;
        CQtDialogHost narrow(narrowDlg, g_routemillDialog);
        narrow.setScreen(screen);
        narrow.setFixedSize(narrow.width(), available.height() + nHeight);
        narrow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
        EXPECT_LE(std::abs(narrow.frameGeometry().center().x() - available.center().x()), 1);
        EXPECT_EQ(narrow.frameGeometry().top(), available.top());
    }
}

// routemill FILE: the application object opens the dialog with FILE chosen.
TEST(RoutemillApp, OpensTheDialogWithTheCommandLineFile)
{
    std::string shownPath;
    std::string shownStatus;
    QTimer::singleShot(0, [&] {
        if (auto* host = qobject_cast<CQtDialogHost*>(QApplication::activeModalWidget())) {
            shownPath = Local8Bit(qobject_cast<QLabel*>(host->dlgItem(IDC_INPUT_PATH))->text());
            shownStatus = Local8Bit(qobject_cast<QLabel*>(host->dlgItem(IDC_INPUT_STATUS))->text());
        }
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->close();
    });
    theApp.m_strFileName = SamplePath("KSEA-KPDX.fms");

    EXPECT_FALSE(theApp.InitInstance());

    EXPECT_EQ(shownPath, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(shownStatus, kXPlaneDetected);
}

namespace {

// Waits for the window to take size, as the window system reports it.
bool WaitForSize(QWidget* widget, QSize size)
{
    for (int i = 0; i < 200 && widget->size() != size; ++i)
        QTest::qWait(10);
    return widget->size() == size;
}

}  // namespace

// The waypoint list is a table named Waypoints under the columns' headings;
// it fills with the route read, and a row chosen rings its point.
TEST_F(RoutemillWindow, WaypointListIsATableThatMarksTheChosenPoint)
{
    auto* table = qobject_cast<CWaypointTable*>(m_host->dlgItem(IDC_WAYPOINT_LIST));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->accessibleName(), "Waypoints");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Table);
    ASSERT_EQ(table->model()->columnCount(), static_cast<int>(std::size(kWaypointColumns)));
    for (int i = 0; i < table->model()->columnCount(); ++i)
        EXPECT_EQ(table->model()->headerData(i, Qt::Horizontal).toString(), kWaypointColumns[i]);
    EXPECT_EQ(table->model()->rowCount(), 0);

    Click(IDC_INPUT_FILE, SamplePath("EGLL-LFPG.pln"));
    auto* view = qobject_cast<CRoutePictureView*>(m_host->dlgItem(IDC_ROUTE_PICTURE));
    for (int i = 0; i < 500 && !view->picture(); ++i)
        QTest::qWait(10);
    ASSERT_NE(view->picture(), nullptr);
    ASSERT_EQ(table->model()->rowCount(), static_cast<int>(view->picture()->waypoints.size()));
    EXPECT_EQ(table->model()->data(table->model()->index(0, 0)).toString(), "EGLL");
    EXPECT_EQ(table->model()->data(table->model()->index(0, 4)).toString(), "plan");
    EXPECT_EQ(table->model()->headerData(0, Qt::Vertical).toInt(), 1);  // numbered as the picture's marks
    EXPECT_FALSE(view->markCentre().has_value());

    // A click on a row, then the keys.
    const QRect second = table->visualRect(table->model()->index(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(view->mark(), 1);
    ASSERT_TRUE(view->markCentre().has_value());
    const CPicturePoint at = *view->picture()->waypoints[1];
    EXPECT_TRUE(QRectF(view->rect()).contains(*view->markCentre()));
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(view->mark(), 2);
    EXPECT_NE(*view->markCentre(), QPointF(at.dX, at.dY));
    // The next input empties the list and the ring.
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(view->mark(), -1);
    EXPECT_EQ(table->model()->rowCount(), 0);
}

// A larger window: the controls of the top keep their places and sizes, the
// picture and the list share the room, the lines under them follow; the
// picture is drawn anew for its size once the resizing pauses.
TEST_F(RoutemillWindow, ResizedTheFixedControlsStayAndThePictureAndListGrow)
{
    std::map<int, QRect> before;
    for (const CControlTemplate& control : g_routemillDialog.controls)
        before[control.nID] = m_host->dlgItem(control.nID)->geometry();
    Click(IDC_INPUT_FILE, SamplePath("EGLL-LFPG.pln"));
    auto* view = qobject_cast<CRoutePictureView*>(m_host->dlgItem(IDC_ROUTE_PICTURE));
    for (int i = 0; i < 500 && !view->picture(); ++i)
        QTest::qWait(10);
    ASSERT_NE(view->picture(), nullptr);

    const QSize larger = m_host->size() + QSize(200, 160);
    m_host->resize(larger);
    ASSERT_TRUE(WaitForSize(m_host.get(), larger));
    for (int nID : {IDOK, IDC_INPUT_FILE, IDC_OUTPUT_FILE, IDC_INPUT_PATH, IDC_OUTPUT_PATH, IDC_CONVERT,
                    IDC_INPUT_STATUS, IDC_RESULT, IDC_INPUT_REASON, IDC_RESULT_REASON}) {
        SCOPED_TRACE(nID);
        EXPECT_EQ(m_host->dlgItem(nID)->geometry(), before[nID]);
    }
    const auto grown = [&](int nID) { return m_host->dlgItem(nID)->geometry(); };
    EXPECT_EQ(grown(IDC_ROUTE_PICTURE), before[IDC_ROUTE_PICTURE].adjusted(0, 0, 200, 80));
    EXPECT_EQ(grown(IDC_ROUTE_SUMMARY), before[IDC_ROUTE_SUMMARY].translated(0, 80).adjusted(0, 0, 200, 0));
    EXPECT_EQ(grown(IDC_ROUTE_FINDINGS), before[IDC_ROUTE_FINDINGS].translated(0, 80).adjusted(0, 0, 200, 0));
    EXPECT_EQ(grown(IDC_WAYPOINT_LIST), before[IDC_WAYPOINT_LIST].translated(0, 80).adjusted(0, 0, 200, 80));
    EXPECT_EQ(grown(IDC_NAVDATA_TEXT), before[IDC_NAVDATA_TEXT].translated(0, 160).adjusted(0, 0, 200, 0));
    EXPECT_EQ(grown(IDC_NAVDATA), before[IDC_NAVDATA].translated(200, 160));
    for (const CControlTemplate& control : g_routemillDialog.controls)
        EXPECT_TRUE(m_host->rect().contains(grown(control.nID))) << control.nID;

    const QSize pictureSize = grown(IDC_ROUTE_PICTURE).size();
    for (int i = 0; i < 500 && QSize(view->picture()->nWidth, view->picture()->nHeight) != pictureSize; ++i)
        QTest::qWait(10);
    EXPECT_EQ(QSize(view->picture()->nWidth, view->picture()->nHeight), pictureSize);

    // Never smaller than the template.
    m_host->resize(100, 100);
    QTest::qWait(50);
    EXPECT_EQ(m_host->size(), m_host->minimumSize());
}

// The size the window had when it went is the size it opens at.
TEST_F(RoutemillWindow, OpensAtTheSizeItHadWhenItWent)
{
    const QSize templateSize = m_host->size();
    const QSize larger = templateSize + QSize(120, 90);
    m_host->resize(larger);
    ASSERT_TRUE(WaitForSize(m_host.get(), larger));
    QTest::qWait(300);  // the dialog hears of it once the resizing pauses
    OpenDialog();
    EXPECT_EQ(m_host->size(), larger);
    // A size kept smaller than the template (another font, another scale) grows to it.
    RoutemillSettings().setValue("Window/Width", 100);
    RoutemillSettings().setValue("Window/Height", 100);
    OpenDialog();
    EXPECT_EQ(m_host->size(), templateSize);
}

#include "DialogWidgetTest.moc"
