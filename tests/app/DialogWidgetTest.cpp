/*
 * Drives the real dialog, a CRoutemillDlg in a CQtDialogHost, with clicks, keys and drops, and
 * reads the outcome from its widgets and from the files written. The fixture hands the host a
 * callback that runs in place of a file dialog: it records the dialog's setup in m_seen and takes
 * its answer from m_answers, which Click fills before it presses a file button. Remembered folders
 * live in settings that outlast a dialog, so SetUp clears them first. Plain tests beside the
 * fixture check filters, geometry and path shortening, and the last one runs the application
 * object itself.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>

#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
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
#include "app/platform/PathLabel.h"
#include "app/platform/QtDialogHost.h"
#include "model/InputKind.h"
#include "res/DialogTemplate.h"

namespace {

// Uses Qt's encoding for file names, so that a path read from a widget can be compared byte for
// byte with the std::string paths of the tests.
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
    // QSettings cannot be copied or moved; returning it by value works because the object is built
    // directly in the caller. Objects with the same two names see each other's changes at once
    // within the process.
    return QSettings(QStringLiteral("Routemill"), QStringLiteral("Routemill"));
}

// What a file dialog was set up with when the dialog ran it.
struct CFileDialogSeen {
    // The callback in OpenDialog fills these fields by position, so a change of order here needs
    // the same change there.
    QString title;
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
    QStringList nameFilters;
    QString defaultSuffix;
    bool bConfirmOverwrite;
    bool bHideFilterDetails;
    std::string strDirectory;  // the folder it opened in
};

// The real dialog on real widgets, shown offscreen; file dialogs are answered
// from a queue (a path, or nullopt to cancel) instead of being shown.
class DialogWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the dialog opens, or a folder remembered by an earlier test could
        // decide where its file dialogs start.
        RoutemillSettings().clear();
        OpenDialog();
    }

    // A new dialog in place of the present one, as in a new run.
    void OpenDialog()
    {
        // The host was built on *m_dlg, so it has to go before the dialog object under it is
        // replaced.
        m_host.reset();
        m_dlg = std::make_unique<CRoutemillDlg>();
        // Returning false stands for Cancel. Capturing this is what lets the records and answers
        // carry over from one dialog to the next.
        m_host = std::make_unique<CQtDialogHost>(*m_dlg, g_routemillDialog, [this](QFileDialog& dialog, QString& path) {
            m_seen.push_back({dialog.windowTitle(), dialog.acceptMode(), dialog.fileMode(), dialog.nameFilters(),
                              dialog.defaultSuffix(), !dialog.testOption(QFileDialog::DontConfirmOverwrite),
                              dialog.testOption(QFileDialog::HideNameFilterDetails),
                              Local8Bit(dialog.directory().absolutePath())});
            std::optional<std::string> answer;
            // An empty queue counts as Cancel too, so a file dialog that no test expected does not
            // stop the run; it still shows up in m_seen.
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
        // Clicks and focus checks need a window that is really on the (offscreen) screen, and
        // show() alone does not wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    }

    QPushButton* Button(int nID) const { return qobject_cast<QPushButton*>(m_host->dlgItem(nID)); }
    // Gives the label's text(), which for a path line is the whole path even when a shortened one
    // is drawn.
    std::string Line(int nID) const { return Local8Bit(qobject_cast<QLabel*>(m_host->dlgItem(nID))->text()); }
    // Null when the control is not a CPathLabel; ShowAShortPathWhole relies on that to tell plain
    // lines from path lines.
    CPathLabel* PathLine(int nID) const { return qobject_cast<CPathLabel*>(m_host->dlgItem(nID)); }
    void Click(int nID, std::optional<std::string> answer = std::nullopt)
    {
        // Other buttons open no file dialog, and an answer queued for them would be taken by the
        // next file button instead.
        if (nID == IDC_INPUT_FILE || nID == IDC_OUTPUT_FILE)
            m_answers.push_back(std::move(answer));
        QTest::mouseClick(Button(nID), Qt::LeftButton);
    }
    // Drags url over the window and drops it; true when the drop was accepted.
    bool Drop(const QUrl& url)
    {
        // Both events point to this object without owning it, so it has to live until the drop has
        // been handled.
        QMimeData data;
        data.setUrls({url});
        const QPoint centre = m_host->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_host.get(), &enter);
        // A real drag delivers no drop to a window that refused its entry, so none is sent here
        // either.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_host.get(), &drop);
        return drop.isAccepted();
    }

    CTempDir m_dir;
    // Declared before m_host, and so destroyed after it: the host refers to this object.
    std::unique_ptr<CRoutemillDlg> m_dlg;
    std::unique_ptr<CQtDialogHost> m_host;
    std::deque<std::optional<std::string>> m_answers;
    std::vector<CFileDialogSeen> m_seen;
};

// Suites named after what they drive, on the same fixture.
using RoutemillWindow = DialogWidgetTest;
using ConvertButton = DialogWidgetTest;
using PathLines = DialogWidgetTest;
using FileDialogFolders = DialogWidgetTest;

}  // namespace

TEST_F(RoutemillWindow, StartsWithNoInputAndExitFocusedAsDefault)
{
    EXPECT_EQ(Line(IDC_INPUT_STATUS), kNoInput);
    EXPECT_EQ(Line(IDC_INPUT_PATH), "");
    EXPECT_EQ(Line(IDC_OUTPUT_PATH), "");
    EXPECT_EQ(Line(IDC_RESULT), "");

    EXPECT_TRUE(Button(IDOK)->isDefault());
    // focusWidget() gives the child that would have the focus in this window, whether or not the
    // window is the active one.
    EXPECT_EQ(m_host->focusWidget(), Button(IDOK));
    EXPECT_EQ(m_host->windowTitle(), "Routemill");
    EXPECT_FALSE(m_host->windowIcon().isNull());
    EXPECT_TRUE(m_host->acceptDrops());
}

TEST_F(RoutemillWindow, IsAFixedCentredTopLevelWindowWithOnlyACloseBox)
{
    EXPECT_TRUE(m_host->isWindow());
    EXPECT_EQ(m_host->parentWidget(), nullptr);  // its own taskbar entry
    // Equal limits are what make the window fixed in size.
    EXPECT_EQ(m_host->minimumSize(), m_host->maximumSize());
    const Qt::WindowFlags flags = m_host->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    const QPoint screenCentre = m_host->screen()->availableGeometry().center();
    const QPoint windowCentre = m_host->frameGeometry().center();
    // QRect::center() rounds to whole pixels, so two centres that agree may still come out
    // slightly apart.
    EXPECT_LE((screenCentre - windowCentre).manhattanLength(), 2);
}

TEST_F(RoutemillWindow, ControlsSitWhereTheTemplateSays)
{
    // Dialog units in pixels from the font's own measures.
    const QFontMetrics metrics(m_host->font());
    // The horizontal base unit is the average width of the 52 letters, rounded. A dialog unit is a
    // quarter of it across and an eighth of the font's height down: with a base of 6 x 13 the
    // window of 420 x 120 units is 630 x 195 pixels.
    const double dBaseX = std::round(metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0);
    const double dBaseY = metrics.height();
    // One pixel of play, because the host rounds the corners of a rectangle and the products here
    // are not rounded.
    const auto near = [](int nPixels, double dExpected) { return std::abs(nPixels - dExpected) <= 1.0; };

    EXPECT_PRED2(near, m_host->width(), 420 * dBaseX / 4);
    EXPECT_PRED2(near, m_host->height(), 120 * dBaseY / 8);
    for (const CControlTemplate& control : g_routemillDialog.controls) {
        SCOPED_TRACE(control.nID);
        const QRect rect = m_host->dlgItem(control.nID)->geometry();
        EXPECT_PRED2(near, rect.x(), control.x * dBaseX / 4);
        EXPECT_PRED2(near, rect.y(), control.y * dBaseY / 8);
        EXPECT_PRED2(near, rect.width(), control.cx * dBaseX / 4);
        EXPECT_PRED2(near, rect.height(), control.cy * dBaseY / 8);
    }
}

TEST_F(RoutemillWindow, ButtonsCarryTheirTextsInTabOrder)
{
    // Exit stands at both ends, so the walk also proves that Tab comes back round to where it
    // began.
    const QWidget* expected[] = {Button(IDOK), Button(IDC_INPUT_FILE), Button(IDC_OUTPUT_FILE), Button(IDC_CONVERT),
                                 Button(IDOK)};
    EXPECT_EQ(Button(IDOK)->text(), "Exit");
    EXPECT_EQ(Button(IDC_INPUT_FILE)->text(), "Input File");
    EXPECT_EQ(Button(IDC_OUTPUT_FILE)->text(), "Output File");
    EXPECT_EQ(Button(IDC_CONVERT)->text(), "Convert");

    // Tab stops in template order; the text lines take no focus.
    const QWidget* widget = expected[0];
    for (const QWidget* next : std::span(expected).subspan(1)) {
        // The focus chain also runs through labels and hidden widgets, where Tab would not stop;
        // the loop passes over them until it meets a real stop.
        do
            widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() || !m_host->isAncestorOf(widget));
        EXPECT_EQ(widget, next);
    }
    for (int nID : {IDC_INPUT_PATH, IDC_OUTPUT_PATH, IDC_INPUT_STATUS, IDC_RESULT})
        EXPECT_EQ(m_host->dlgItem(nID)->focusPolicy(), Qt::NoFocus);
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
        // The rows share one dialog, and each act closes it. It is shown again and its result
        // cleared, or the IDOK of the first row could pass for that of the second.
        m_host->setResult(0);
        m_host->show();
        Button(IDOK)->setFocus();

        row.act(*m_host);

        EXPECT_FALSE(m_host->isVisible());
        EXPECT_EQ(m_host->result(), row.nResult);
    }
}

TEST_F(RoutemillWindow, FileDialogsOfferWhatThisPlatformExpects)
{
    Click(IDC_INPUT_FILE, std::nullopt);
    Click(IDC_OUTPUT_FILE, std::nullopt);
    // The test ends here if a dialog is missing, before m_seen is read by index.
    ASSERT_EQ(m_seen.size(), 2u);

    const CFileDialogSeen& input = m_seen[0];
    EXPECT_EQ(input.title, "FS9, FSX or X-Plane Flight Plan File");
    EXPECT_EQ(input.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(input.fileMode, QFileDialog::ExistingFile);
    // The last pair of brackets holds the patterns that Qt matches; "(*.*)" before it is part of
    // the label.
    EXPECT_EQ(input.nameFilters, QStringList{"All Files (*.*) (*)"});
    EXPECT_TRUE(input.bHideFilterDetails);  // shown as "All Files (*.*)"
    EXPECT_EQ(input.defaultSuffix, "");

    const CFileDialogSeen& output = m_seen[1];
    EXPECT_EQ(output.title, "Vantrel Output File");
    EXPECT_EQ(output.acceptMode, QFileDialog::AcceptSave);
    // Both spellings are listed because "*.FP" alone would miss plan.fp where file names are
    // matched by case.
    EXPECT_EQ(output.nameFilters, QStringList{"FP Files (*.FP) (*.FP *.fp)"});
    EXPECT_TRUE(output.bHideFilterDetails);
    EXPECT_EQ(output.defaultSuffix, "FP");
    EXPECT_TRUE(output.bConfirmOverwrite);
}

TEST(nameFilterFor, MatchesAsOnWindows)
{
    struct Row {
        const char* name;
        const char* pattern;
        const char* expected;
    };
    // The pattern comes first as given, then in lower and in upper case, with repeats left out:
    // "*.Fp" gives three patterns, "*.FP" two and "*.1" one.
    const Row rows[] = {
        {"star dot star is every file, also without a dot", "*.*", "Files (*)"},
        {"upper case also matches lower case", "*.FP", "Files (*.FP *.fp)"},
        {"lower case also matches upper case", "*.fp", "Files (*.fp *.FP)"},
        {"mixed case", "*.Fp", "Files (*.Fp *.fp *.FP)"},
        {"no letters", "*.1", "Files (*.1)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Just the pattern differs between rows, and nameFilterFor is static, so neither a host
        // nor a dialog is needed.
        const CFileChoice choice{true, "", "Files", row.pattern, "", false, ""};
        EXPECT_EQ(CQtDialogHost::nameFilterFor(choice), row.expected);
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
    // Edges are rounded, halves upwards, and the size is the distance between them. For the exit
    // button the left edge is 243 * 6 / 4 = 364.5, so 365, and the right one 413 * 6 / 4 = 619.5,
    // so 620, which leaves a width of 255. Down, 160.875 and 183.625 become 161 and 184, a height
    // of 23.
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

TEST_F(RoutemillWindow, CancelKeepsEverythingAndAcceptingEmptiesTheResult)
{
    const std::string output = m_dir.Path("out.FP");
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    Click(IDC_OUTPUT_FILE, output);
    Click(IDC_CONVERT);
    // Cancelling proves something just when there is a result to lose, so the test stops if the
    // conversion failed.
    ASSERT_EQ(Line(IDC_RESULT), kSuccess);

    Click(IDC_INPUT_FILE, std::nullopt);
    Click(IDC_OUTPUT_FILE, std::nullopt);
    EXPECT_EQ(Line(IDC_INPUT_PATH), SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(Line(IDC_INPUT_STATUS), kXPlaneDetected);
    EXPECT_EQ(Line(IDC_OUTPUT_PATH), output);
    EXPECT_EQ(Line(IDC_RESULT), kSuccess);

    // A new output keeps the input and its status.
    const std::string other = m_dir.Path("other.FP");
    Click(IDC_OUTPUT_FILE, other);
    EXPECT_EQ(Line(IDC_OUTPUT_PATH), other);
    // "Success!" spoke of the former output; with another one chosen it would mislead.
    EXPECT_EQ(Line(IDC_RESULT), "");
    EXPECT_EQ(Line(IDC_INPUT_PATH), SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(Line(IDC_INPUT_STATUS), kXPlaneDetected);

    // A new input keeps the output.
    Click(IDC_CONVERT);
    // A fresh result is needed here, since choosing the other output emptied the line.
    ASSERT_EQ(Line(IDC_RESULT), kSuccess);
    const std::string invalid = m_dir.Path("notes.txt");
    WriteFileBytes(invalid, "Hello\n");
    Click(IDC_INPUT_FILE, invalid);
    EXPECT_EQ(Line(IDC_INPUT_PATH), invalid);
    EXPECT_EQ(Line(IDC_INPUT_STATUS), kInvalid);
    EXPECT_EQ(Line(IDC_RESULT), "");
    EXPECT_EQ(Line(IDC_OUTPUT_PATH), other);
}

TEST_F(RoutemillWindow, DroppedFileActsAsInputFile)
{
    const std::string output = m_dir.Path("out.FP");
    // Both paths and a result are in place before the drop, so that it can be seen which lines the
    // drop changes and which it leaves.
    Click(IDC_OUTPUT_FILE, output);
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    Click(IDC_CONVERT);
    ASSERT_EQ(Line(IDC_RESULT), kSuccess);

    const std::string dropped = m_dir.Path("dropped.txt");
    WriteFileBytes(dropped, "Hello\n");
    EXPECT_TRUE(Drop(QUrl::fromLocalFile(FromLocal8Bit(dropped))));

    EXPECT_EQ(Line(IDC_INPUT_PATH), dropped);
    EXPECT_EQ(Line(IDC_INPUT_STATUS), kInvalid);
    EXPECT_EQ(Line(IDC_RESULT), "");
    EXPECT_EQ(Line(IDC_OUTPUT_PATH), output);
    // The two come from the clicks on Output File and Input File above.
    EXPECT_EQ(m_seen.size(), 2u);  // no file dialog for the drop

    // A folder or a web address is not a file to take.
    EXPECT_FALSE(Drop(QUrl::fromLocalFile(QString::fromStdString(m_dir.Path("")))));
    EXPECT_FALSE(Drop(QUrl("https://example.com/plan.fms")));
    // A refused drop must leave the lines as the accepted one set them.
    EXPECT_EQ(Line(IDC_INPUT_PATH), dropped);
}

TEST_F(ConvertButton, WithAMissingPathGivesAnEmptyResultAndTouchesNothing)
{
    // Neither path is chosen at this point; below, the output is chosen and the input still
    // missing.
    Click(IDC_CONVERT);
    EXPECT_EQ(Line(IDC_RESULT), "");

    const std::string output = m_dir.Path("out.FP");
    Click(IDC_OUTPUT_FILE, output);
    Click(IDC_CONVERT);
    EXPECT_EQ(Line(IDC_RESULT), "");
    // Choosing an output must not create it, and neither must a conversion that cannot start.
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(ConvertButton, InvalidInputReportsReadingErrorAndKeepsTheOutput)
{
    const std::string input = m_dir.Path("notes.txt");
    const std::string output = m_dir.Path("existing.FP");
    WriteFileBytes(input, "Hello\n");
    // The file has to exist beforehand: the test is about an earlier output surviving a failed
    // conversion, not about none being made.
    WriteFileBytes(output, "earlier output\r\n");
    Click(IDC_INPUT_FILE, input);
    Click(IDC_OUTPUT_FILE, output);

    Click(IDC_CONVERT);

    EXPECT_EQ(Line(IDC_RESULT), kReadError);
    EXPECT_EQ(ReadFileBytes(output), "earlier output\r\n");
}

TEST_F(ConvertButton, WritesThePlanAndReportsSuccess)
{
    const std::string output = m_dir.Path("KSEA-KPDX.FP");
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    Click(IDC_OUTPUT_FILE, output);

    Click(IDC_CONVERT);

    EXPECT_EQ(Line(IDC_RESULT), kSuccess);
    // Compared as bytes, so line ends and number formats count as well as the route.
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("KSEA-KPDX.FP"));
}

TEST_F(ConvertButton, WriteFailureReportsConvertingError)
{
    Click(IDC_INPUT_FILE, SamplePath("KSEA-KPDX.fms"));
    // Two kinds of failure: in a missing folder no file can be created, while /dev/full is a Linux
    // device that can be opened but refuses what is written, as a full disk does.
    for (const std::string& output : {m_dir.Path("missing-folder/out.FP"), std::string("/dev/full")}) {
        SCOPED_TRACE(output);
        // Choosing an output empties the result line, so the error read below belongs to this row
        // and not to the one before.
        Click(IDC_OUTPUT_FILE, output);

        Click(IDC_CONVERT);

        EXPECT_EQ(Line(IDC_RESULT), kWriteError);
    }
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
    // One plan for each input format, with decimals such as 26.99: a number reader that follows
    // the locale would stop at the "." and take 26. The bytes C2 B0 are the degree sign in UTF-8.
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
        // The sample is read from its own place; the plans given as text are first written to a
        // file named after the row.
        std::string input = SamplePath("KSEA-KPDX.fms");
        if (row.plan) {
            input = m_dir.Path(row.name);
            WriteFileBytes(input, row.plan);
        }
        Click(IDC_INPUT_FILE, input);
        // The suffix gives each run its own output, so the second conversion does not write over
        // the first.
        const auto convert = [&](const char* pszSuffix) {
            const std::string output = m_dir.Path(std::string(row.name) + pszSuffix + ".FP");
            Click(IDC_OUTPUT_FILE, output);
            Click(IDC_CONVERT);
            EXPECT_EQ(Line(IDC_RESULT), kSuccess);
            return ReadFileBytes(output);
        };

        std::string written[2];
        // Made before the locale is switched, as the standard the second run is held to.
        written[0] = convert("");
        {
            // The block ends the object's life, which puts the former locale back before the
            // comparisons and the next row.
            const CCommaDecimalLocale comma;
            // GTEST_SKIP returns from the whole test, so the remaining rows are passed over too.
            if (!comma.Active())
                GTEST_SKIP() << "de_DE.UTF-8 is not available";
            written[1] = convert("-comma");
        }

        EXPECT_EQ(written[1], written[0]);
        // Two outputs can be equal and both wrong; that there is no comma at all rules out decimal
        // commas in the pair.
        EXPECT_EQ(written[0].find(','), std::string::npos);
        // The fixture belongs to the X-Plane sample; the other plans are held to their own first
        // conversion.
        if (!row.plan) {
            EXPECT_EQ(written[1], ReadTestData("KSEA-KPDX.FP"));
        }
    }
}

TEST(elidePath, KeepsTheFileNameAndGivesUpFoldersFromTheMiddle)
{
    // Widths are measured with the font in use and room is given as a text, so the rows hold
    // whatever font the machine has.
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("/home/ann/Documents/Flight Simulator X Files/Routes/KSEA-KPDX.fms");
    struct Row {
        const char* name;
        QString path;
        QString room;      // the line is as wide as this text
        QString expected;  // empty: the same as room
    };
    // With growing room the folders come back in a set order: first the one the path starts with,
    // then the one next to the file, then those after the first. A folder that does not fit ends
    // up behind the ellipsis.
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
        // When the expected text is the same as room, it fills the line exactly, so a text that
        // just fits must not be cut further.
        const QString expected = row.expected.isEmpty() ? row.room : row.expected;
        EXPECT_EQ(CPathLabel::elidePath(row.path, metrics, metrics.horizontalAdvance(row.room)), expected);
    }

    // Not even the file name fits: its middle goes, its end stays.
    const QString name = CPathLabel::elidePath(path, metrics, metrics.horizontalAdvance(QStringLiteral("KSEA-KPDX")));
    // The room is the width of "KSEA-KPDX", less than "KSEA-KPDX.fms" needs, so the ellipsis
    // (U+2026) has to stand inside the name itself.
    EXPECT_TRUE(name.contains(QChar(0x2026))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral("fms"))) << name.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(name), metrics.horizontalAdvance(QStringLiteral("KSEA-KPDX")));
}

TEST_F(PathLines, ShowTheFileNameOfALongPathAndHoldTheWholePath)
{
    // Long enough that the path cannot fit its line, which the ellipsis checks below depend on.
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
    // Three views of one path are compared: the label's text and its tooltip hold all of it, while
    // shownText() is what is drawn. Were the text itself shortened, converting and Exit would work
    // with a path that does not exist.
    for (const auto& [nID, path] : {std::pair{IDC_INPUT_PATH, input}, std::pair{IDC_OUTPUT_PATH, output}}) {
        SCOPED_TRACE(path);
        const CPathLabel* line = PathLine(nID);
        ASSERT_NE(line, nullptr);
        const QString fileName = QFileInfo(FromLocal8Bit(path)).fileName();
        EXPECT_EQ(Line(nID), path);
        EXPECT_EQ(Local8Bit(line->toolTip()), path);
        EXPECT_TRUE(line->shownText().contains(QChar(0x2026))) << line->shownText().toStdString();
        // The slash in front shows that the file name is there from its first letter, not just its
        // end.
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
    // Holds as long as the sample's full path fits the line.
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
    // With one screen the test could not tell the chosen screen from the default one.
    if (screens.size() < 2)
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=offscreen:configfile=offscreen-two-screens.json";
    for (QScreen* screen : screens) {
        SCOPED_TRACE(screen->name().toStdString());
        CRoutemillDlg dlg;
        // No callback for file dialogs is given, as this test opens none.
        CQtDialogHost host(dlg, g_routemillDialog);
        // Chosen before show(), because the test is about where the window first appears.
        host.setScreen(screen);

        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        EXPECT_EQ(host.screen(), screen);
        const QPoint offset = host.frameGeometry().center() - screen->availableGeometry().center();
        // Centres are whole pixels, so a frame that cannot be split evenly may lie one pixel off.
        EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();
    }
}

TEST_F(FileDialogFolders, RememberedAcrossRuns)
{
    const std::string inputFolder = m_dir.Path("plans");
    const std::string outputFolder = m_dir.Path("fp");
    std::filesystem::create_directories(inputFolder);
    std::filesystem::create_directories(outputFolder);
    WriteFileBytes(inputFolder + "/KSEA-KPDX.fms", ReadFileBytes(SamplePath("KSEA-KPDX.fms")));

    Click(IDC_INPUT_FILE, inputFolder + "/KSEA-KPDX.fms");
    Click(IDC_OUTPUT_FILE, outputFolder + "/KSEA-KPDX.FP");
    // Stands for a second run: the widgets and the dialog object are new, while the settings and
    // m_seen stay.
    OpenDialog();
    Click(IDC_INPUT_FILE, std::nullopt);
    Click(IDC_OUTPUT_FILE, std::nullopt);

    // Entries 0 and 1 come from the first dialog, 2 and 3 from the second, each time input before
    // output.
    ASSERT_EQ(m_seen.size(), 4u);
    EXPECT_EQ(m_seen[1].strDirectory, inputFolder);  // nothing remembered yet: the input's folder
    EXPECT_EQ(m_seen[2].strDirectory, inputFolder);
    EXPECT_EQ(m_seen[3].strDirectory, outputFolder);

    // Kept where every run finds it: $XDG_CONFIG_HOME/Routemill/Routemill.conf.
    const std::string conf = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString() + "/Routemill/Routemill.conf";
    // Needs XDG_CONFIG_HOME in the test's environment; without it the path would start at the root
    // folder.
    ASSERT_TRUE(std::filesystem::exists(conf));
    EXPECT_NE(ReadFileBytes(conf).find(outputFolder), std::string::npos);
}

TEST_F(FileDialogFolders, CancelRemembersNothingAndAGoneFolderIsPassedOver)
{
    const std::string inputFolder = m_dir.Path("plans");
    const std::string gone = m_dir.Path("gone");
    std::filesystem::create_directories(inputFolder);
    std::filesystem::create_directories(gone);
    // The answer is accepted, so its folder is remembered, though nothing is written there.
    Click(IDC_OUTPUT_FILE, gone + "/old.FP");
    Click(IDC_INPUT_FILE, inputFolder + "/KSEA-KPDX.fms");
    Click(IDC_INPUT_FILE, std::nullopt);
    // filesystem::remove takes away just an empty folder, which this one is because Convert was
    // not pressed.
    std::filesystem::remove(gone);

    Click(IDC_OUTPUT_FILE, std::nullopt);

    ASSERT_EQ(m_seen.size(), 4u);
    EXPECT_EQ(m_seen[2].strDirectory, inputFolder);
    // With the remembered folder missing, the choice falls back to the folder of the input file,
    // as when nothing is remembered.
    EXPECT_EQ(m_seen[3].strDirectory, inputFolder);  // the remembered folder is gone
    EXPECT_EQ(RoutemillSettings().value("FileDialogs/OpenFolder").toString().toStdString(), inputFolder);
    // Passing the folder over does not wipe it from the settings, and the cancelled dialog did not
    // replace it.
    EXPECT_EQ(RoutemillSettings().value("FileDialogs/SaveFolder").toString().toStdString(), gone);
}

// routemill FILE: the application object opens the dialog with FILE chosen.
TEST(RoutemillApp, OpensTheDialogWithTheCommandLineFile)
{
    std::string shownPath;
    std::string shownStatus;
    // InitInstance does not return while the modal dialog is open, so the check is queued
    // beforehand and runs once the dialog's event loop does.
    QTimer::singleShot(0, [&] {
        // If no dialog of ours is on top, both strings stay empty and the comparisons at the end
        // fail.
        if (auto* host = qobject_cast<CQtDialogHost*>(QApplication::activeModalWidget())) {
            shownPath = Local8Bit(qobject_cast<QLabel*>(host->dlgItem(IDC_INPUT_PATH))->text());
            shownStatus = Local8Bit(qobject_cast<QLabel*>(host->dlgItem(IDC_INPUT_STATUS))->text());
        }
        // Closing the windows is what lets InitInstance return; without it the test would hang.
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->close();
    });
    // theApp is a global object, so the name stays set for whatever uses it after this test.
    theApp.m_strFileName = SamplePath("KSEA-KPDX.fms");

    EXPECT_FALSE(theApp.InitInstance());

    EXPECT_EQ(shownPath, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(shownStatus, kXPlaneDetected);
}
