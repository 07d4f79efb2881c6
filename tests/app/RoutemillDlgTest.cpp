#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "FakeDialogHost.h"
#include "StatusTexts.h"
#include "TestFiles.h"
#include "app/RoutemillDlg.h"
#include "convert/BatchOutputs.h"
#include "convert/ConvertPlan.h"
#include "readers/DescribeRefusedInput.h"
#include "text/PathText.h"
#include "model/InputKind.h"
#include "res/resource.h"

namespace {

const char kFs9Plan[] = "[flightplan]\ndeparture_id=KSEA, N47* 26.99', W122* 18.71', +000433.00\n";
const char kFsxPlan[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n"
    "</SimBase.Document>\n";
const char kXPlanePlan[] = "I\n3 version\n1\n0\n";
const char kXPlane11Plan[] = "I\n1100 Version\nCYCLE 2312\nADEP KSEA\nADES KPDX\nNUMENR 0\n";
const char kNotAPlan[] = "Hello\n";
// Detected as FS9, but its reader stops at the waypoint with three fields.
const char kBrokenFs9Plan[] = "[flightplan]\nwaypoint.0=KSEA, A, N47* 26.99'\n";

// An input file of each kind, and the status line it gives.
struct CInputRow {
    const char* name;
    std::optional<std::string_view> bytes;  // nullopt: no such file
    InputKind nKind;
    const char* status;
};
const CInputRow kInputRows[] = {
    {"fs9", kFs9Plan, INPUT_FS9, kFs9Detected},
    {"fsx", kFsxPlan, INPUT_FSX, kFsxDetected},
    {"xplane", kXPlanePlan, INPUT_XPLANE, kXPlaneDetected},
    {"xplane 11", kXPlane11Plan, INPUT_XPLANE11, kXPlane11Detected},
    {"not a plan", kNotAPlan, INPUT_INVALID, kInvalid},
    {"empty file", "", INPUT_INVALID, kInvalid},
    {"utf-16 without a byte-order mark", std::string_view("I\0\n\0", 4), INPUT_INVALID, kInvalid},
    {"missing file", std::nullopt, INPUT_INVALID, kInvalid},
};

// What routemill-convert says about a conversion that fails.
std::string CliReason(InputKind nKind, const std::string& input, const std::string& output)
{
    std::string strReason;
    EXPECT_NE(ConvertFlightPlan(nKind, input, output, &strReason), CONVERT_SUCCESS);
    return strReason;
}

// The dialog on a fake host, initialised as the window system does.
class RoutemillDlgTest : public ::testing::Test {
public:
    void SetUp() override
    {
        m_dlg.AttachHost(&m_host);
        m_bFocusFirst = m_dlg.OnInitDialog();
    }

    void ChooseInput(const std::optional<std::string>& path)
    {
        m_host.m_answers.push_back(path);
        m_dlg.OnBnClickedInputFile();
    }
    void ChooseOutput(const std::optional<std::string>& path)
    {
        m_host.m_answers.push_back(path);
        m_dlg.OnBnClickedOutputFile();
    }
    // A copy of the sample in the test's folder, so that it can be changed.
    std::string CopyOfSample(const char* pszSample, const char* pszName)
    {
        const std::string path = m_dir.Path(pszName);
        WriteFileBytes(path, ReadFileBytes(SamplePath(pszSample)));
        return path;
    }
    std::string Shown(int nID) const { return m_host.GetControlText(nID); }

    // Every line shows its member.
    void ExpectLinesShowMembers() const
    {
        EXPECT_EQ(Shown(IDC_INPUT_PATH), m_dlg.m_strInputFile);
        EXPECT_EQ(Shown(IDC_OUTPUT_PATH), m_dlg.m_strOutputFile);
        EXPECT_EQ(Shown(IDC_INPUT_STATUS), m_dlg.m_strInputStatus);
        EXPECT_EQ(Shown(IDC_RESULT), m_dlg.m_strResult);
        EXPECT_EQ(Shown(IDC_INPUT_REASON), m_dlg.m_strInputReason);
        EXPECT_EQ(Shown(IDC_RESULT_REASON), m_dlg.m_strResultReason);
        EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), m_dlg.m_strRouteSummary);
        EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS), m_dlg.m_strRouteFindings);
    }

    CTempDir m_dir;
    const std::string m_strDir = std::filesystem::path(m_dir.Path("x")).parent_path().string();
    CFakeDialogHost m_host;
    CRoutemillDlg m_dlg;
    bool m_bFocusFirst = false;
};

// One suite per handler under test, all on the same fixture.
using OnInitDialog = RoutemillDlgTest;
using UpdateInputStatus = RoutemillDlgTest;
using OnBnClickedInputFile = RoutemillDlgTest;
using OnBnClickedOutputFile = RoutemillDlgTest;
using OnDropFiles = RoutemillDlgTest;
using OnBnClickedConvert = RoutemillDlgTest;
using OnCommand = RoutemillDlgTest;
using DrawInputRoute = RoutemillDlgTest;

}  // namespace

// The picture follows the input: drawn when a chosen or dropped file is
// recognised and read, gone when the next one is refused or cannot be read.
TEST_F(DrawInputRoute, FollowsTheChosenInput)
{
    const std::string zero = m_dir.Path("zero.fms");
    WriteFileBytes(zero, "I\n3 version\n1\n3\n1 EGLL 0 51.477500 -0.461389\n11 DVR 0 0.000000 0.000000\n"
                         "1 LFPG 0 49.009700 2.547778\n");
    const std::string notAPlan = m_dir.Path("hello.txt");
    WriteFileBytes(notAPlan, kNotAPlan);
    const std::string broken = m_dir.Path("broken.pln");
    WriteFileBytes(broken, kBrokenFs9Plan);

    // Nothing before an input is chosen.
    EXPECT_EQ(m_host.m_nPicturesSet, 0);
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), "");

    // The route is read on a worker; the window's thread shows what it hands back.
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), kReadingRoute);
    EXPECT_FALSE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    ASSERT_TRUE(m_host.RunPostedTask());
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    const CRoutePicture& picture = *m_host.m_pictures[IDC_ROUTE_PICTURE];
    EXPECT_EQ(picture.nWidth, m_host.m_nControlWidth);
    EXPECT_EQ(picture.nHeight, m_host.m_nControlHeight);
    EXPECT_FALSE(picture.route.empty());
    EXPECT_EQ(picture.marks.front().strLabel, "KSEA");
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY).rfind("KSEA → KPDX · ", 0), 0u) << Shown(IDC_ROUTE_SUMMARY);
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS), "");

    // The old picture goes while the next input is read.
    m_dlg.OnDropFiles(zero);
    EXPECT_FALSE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), kReadingRoute);
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS), "");
    ASSERT_TRUE(m_host.RunPostedTask());
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS), "Warning: waypoint 2 (DVR) is at 0°, 0°: a missing position?");
    EXPECT_EQ(m_dlg.m_strRouteFindings, Shown(IDC_ROUTE_FINDINGS));

    // Refused at once, its reason on the status line; recognised but
    // unreadable once the worker has tried, and then it says why under the
    // picture, as routemill-convert would, before any Convert.
    for (const std::string& refused : {notAPlan, broken}) {
        SCOPED_TRACE(refused);
        ChooseInput(SamplePath("KSEA-KPDX.fms"));
        ASSERT_TRUE(m_host.RunPostedTask());
        ChooseInput(refused);
        if (refused == broken) {
            ASSERT_TRUE(m_host.RunPostedTask());
        }
        EXPECT_EQ(m_host.PostedTasks(), 0u);
        EXPECT_FALSE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
        EXPECT_TRUE(m_host.m_rows[IDC_WAYPOINT_LIST].empty());
        if (refused == broken) {
            EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), "The route cannot be read:");
            EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS), CliReason(INPUT_FS9, broken, m_dir.Path("unused.FP")));
            EXPECT_NE(Shown(IDC_ROUTE_FINDINGS), "");
        } else {
            EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), "");
            EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS), "");
        }
    }

    // A cancelled file dialog leaves the picture as it was.
    ChooseInput(zero);
    ASSERT_TRUE(m_host.RunPostedTask());
    const int nPicturesSet = m_host.m_nPicturesSet;
    ChooseInput(std::nullopt);
    EXPECT_EQ(m_host.m_nPicturesSet, nPicturesSet);
    EXPECT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
}

// Many findings: the first, then how many more; every one is in the picture.
TEST_F(DrawInputRoute, ListsTwoLinesOfFindings)
{
    const std::string input = m_dir.Path("zeros.fms");
    WriteFileBytes(input, "I\n3 version\n1\n4\n1 EGLL 0 51.477500 -0.461389\n11 A 0 0 0\n11 B 0 0 0\n11 C 0 0 0\n");
    ChooseInput(input);
    ASSERT_TRUE(m_host.RunPostedTask());
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS),
              "Warning: waypoint 2 (A) is at 0°, 0°: a missing position?\nWarning: 2 more points look wrong");
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->measure.findings.size(), 3u);
}

// However many points look wrong, the dialog counts them all, and the
// picture holds a bounded number of them one by one.
TEST_F(DrawInputRoute, CountsEveryFindingBeyondTheListedOnes)
{
    const std::string input = m_dir.Path("zeros.fms");
    std::string plan = "I\n3 version\n1\n1000\n1 EGLL 0 51.477500 -0.461389\n";
    for (int i = 0; i < 1000; ++i)
        plan += "11 Z" + std::to_string(i) + " 0 0 0\n";
    WriteFileBytes(input, plan);
    ChooseInput(input);
    ASSERT_TRUE(m_host.RunPostedTask());
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS),
              "Warning: waypoint 2 (Z0) is at 0°, 0°: a missing position?\nWarning: 999 more points look wrong");
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->measure.findings.size(), kListedFindings);
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->measure.unlisted,
              std::vector<std::string>{"and 990 more points at 0°, 0°"});
}

// When the picture control changes size (the window moved to a screen of
// another DPI) the route is drawn anew for it; the picture shown stays until
// the new one is there. Nothing is read again for a size already drawn, nor
// without a route.
TEST_F(DrawInputRoute, DrawnAnewForAControlOfAnotherSize)
{
    m_dlg.OnSize(900, 500);
    EXPECT_EQ(m_host.PostedTasks(), 0u);

    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ASSERT_TRUE(m_host.RunPostedTask());
    m_dlg.OnSize(900, 500);  // the control kept its size: no worker, nothing posted
    EXPECT_FALSE(m_host.TakePostedTask(std::chrono::seconds(1)));

    m_host.m_nControlWidth = 450;
    m_host.m_nControlHeight = 90;
    m_dlg.OnSize(900, 430);
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->nWidth, 600);
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY).rfind("KSEA → KPDX · ", 0), 0u) << Shown(IDC_ROUTE_SUMMARY);
    ASSERT_TRUE(m_host.RunPostedTask());
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->nWidth, 450);
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->nHeight, 90);
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY).rfind("KSEA → KPDX · ", 0), 0u) << Shown(IDC_ROUTE_SUMMARY);

    // A refused input has no route to draw again.
    const std::string notAPlan = m_dir.Path("hello.txt");
    WriteFileBytes(notAPlan, kNotAPlan);
    ChooseInput(notAPlan);
    m_host.m_nControlWidth = 600;
    m_dlg.OnSize(900, 500);
    EXPECT_EQ(m_host.PostedTasks(), 0u);
    EXPECT_FALSE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
}

// The input chosen last wins: a read that hands its picture back after a
// newer choice's is dropped, also when both choices name the same file.
TEST_F(DrawInputRoute, NewerChoiceWinsOverAnOlderSlowerRead)
{
    const std::string input = CopyOfSample("KSEA-KPDX.fms", "route.fms");
    ChooseInput(input);
    // The older read is the slower: its picture is held back until the newer one's is shown.
    const std::function<void()> fnOlder = m_host.TakePostedTask();
    ASSERT_TRUE(fnOlder);

    WriteFileBytes(input, ReadFileBytes(SamplePath("EGLL-LFPG.pln")));
    ChooseInput(input);
    ASSERT_TRUE(m_host.RunPostedTask());
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->marks.front().strLabel, "EGLL");
    const int nPicturesSet = m_host.m_nPicturesSet;

    fnOlder();
    EXPECT_EQ(m_host.m_nPicturesSet, nPicturesSet);
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->marks.front().strLabel, "EGLL");
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY).rfind("EGLL → LFPG · ", 0), 0u) << Shown(IDC_ROUTE_SUMMARY);
    ExpectLinesShowMembers();

    // A refused file chosen meanwhile wins too.
    ChooseInput(CopyOfSample("KSEA-KPDX.fms", "other.fms"));
    const std::function<void()> fnBeforeRefused = m_host.TakePostedTask();
    ASSERT_TRUE(fnBeforeRefused);
    WriteFileBytes(input, kNotAPlan);
    ChooseInput(input);
    fnBeforeRefused();
    EXPECT_FALSE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), "");
}

namespace {

// An X-Plane plan of nWaypoints, a few MB: it takes the worker a while.
std::string WriteLargePlan(const CTempDir& dir, const char* pszName, int nWaypoints = 100000)
{
    const std::string input = dir.Path(pszName);
    std::string text = "I\n3 version\n1\n" + std::to_string(nWaypoints) + "\n";
    for (int i = 0; i < nWaypoints; ++i)
        text += (i == 0 || i == nWaypoints - 1 ? "1 APT" : "11 WPT") + std::to_string(i) + " 0 47.165833 -122.452500\n";
    WriteFileBytes(input, text);
    return input;
}

}  // namespace

// The window goes, or the dialog object does, while a large plan is read:
// the dialog stops its worker and waits for it, so that nothing reaches a
// host that is gone; the stopped worker hands nothing back.
TEST(DrawInputRouteWhileClosing, WaitsForTheWorkerAndDropsItsPicture)
{
    CTempDir dir;
    const std::string input = WriteLargePlan(dir, "large.fms");
    for (const bool bWindowGoesFirst : {true, false}) {
        SCOPED_TRACE(bWindowGoesFirst ? "window goes first" : "dialog object goes first");
        CFakeDialogHost host;
        auto pDlg = std::make_unique<CRoutemillDlg>();
        pDlg->AttachHost(&host);
        pDlg->OnInitDialog();
        pDlg->OnDropFiles(input);
        ASSERT_EQ(host.m_nPicturesSet, 1);  // the empty picture while reading
        if (bWindowGoesFirst) {
            pDlg->OnCommand(IDCANCEL);
            EXPECT_EQ(host.m_nEndResult, IDCANCEL);
            pDlg->AttachHost(nullptr);  // as the hosts do when their window goes
        } else {
            pDlg.reset();
        }
        EXPECT_EQ(host.PostedTasks(), 0u);  // the worker has ended, stopped
        EXPECT_EQ(host.m_nPicturesSet, 1);
    }
}

// Each choice of a large plan stops the read of the one before: only the
// latest hands its picture back, and the window waits for no full read as it goes.
TEST_F(DrawInputRoute, NewerChoiceStopsTheOlderRead)
{
    const std::string large = WriteLargePlan(m_dir, "large.fms");
    const std::string other = WriteLargePlan(m_dir, "other.fms");
    for (int i = 0; i < 3; ++i)
        m_dlg.OnDropFiles(i % 2 ? other : large);
    m_dlg.OnDropFiles(SamplePath("KSEA-KPDX.fms"));
    ASSERT_TRUE(m_host.RunPostedTask());
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->marks.front().strLabel, "KSEA");

    // Convert reads the plan itself: the worker still reading is stopped.
    m_dlg.OnDropFiles(large);
    ChooseOutput(m_dir.Path("large.FP"));
    m_dlg.OnBnClickedConvert();
    EXPECT_EQ(Shown(IDC_RESULT), kSuccess);
    m_dlg.OnCommand(IDCANCEL);
    m_dlg.AttachHost(nullptr);
    EXPECT_EQ(m_host.PostedTasks(), 0u) << "a stopped read handed its picture back";
}

TEST_F(OnInitDialog, ShowsNoInputStatusAndEmptyLines)
{
    EXPECT_TRUE(m_bFocusFirst);
    EXPECT_EQ(m_dlg.m_nInputKind, INPUT_NONE);
    EXPECT_EQ(Shown(IDC_INPUT_STATUS), kNoInput);
    for (int nID : {IDC_INPUT_PATH, IDC_OUTPUT_PATH, IDC_RESULT, IDC_INPUT_REASON, IDC_RESULT_REASON}) {
        SCOPED_TRACE(nID);
        EXPECT_TRUE(m_host.m_texts.contains(nID));
        EXPECT_EQ(Shown(nID), "");
    }
    EXPECT_EQ(m_host.m_nIcon, IDR_MAINFRAME);
    EXPECT_TRUE(m_host.m_bAcceptsFiles);
    EXPECT_FALSE(m_host.m_nEndResult);
}

TEST(OnInitDialogWithStartFile, TakesTheFileAsIfChosenWithInputFile)
{
    CTempDir dir;
    for (const CInputRow& row : kInputRows) {
        SCOPED_TRACE(row.name);
        const std::string input = dir.Path(row.name);
        if (row.bytes)
            WriteFileBytes(input, *row.bytes);
        CFakeDialogHost host;
        CRoutemillDlg dlg;
        dlg.m_strStartFile = input;
        dlg.AttachHost(&host);

        EXPECT_TRUE(dlg.OnInitDialog());

        EXPECT_EQ(dlg.m_nInputKind, row.nKind);
        EXPECT_EQ(host.GetControlText(IDC_INPUT_PATH), input);
        EXPECT_EQ(host.GetControlText(IDC_INPUT_STATUS), row.status);
        EXPECT_EQ(host.GetControlText(IDC_INPUT_REASON).empty(), row.nKind != INPUT_INVALID);
        EXPECT_EQ(host.GetControlText(IDC_OUTPUT_PATH), "");
        EXPECT_EQ(host.GetControlText(IDC_RESULT), "");
        EXPECT_TRUE(host.m_choices.empty());  // no file dialog
    }
}

TEST_F(UpdateInputStatus, TextPerKind)
{
    struct Row {
        const char* name;
        int nKind;  // as a kind kept as a number would come back
        const char* expected;
    };
    const Row rows[] = {
        {"none", INPUT_NONE, kNoInput},
        {"invalid", INPUT_INVALID, kInvalid},
        {"fs9", INPUT_FS9, kFs9Detected},
        {"fsx", INPUT_FSX, kFsxDetected},
        {"xplane", INPUT_XPLANE, kXPlaneDetected},
        {"xplane11", INPUT_XPLANE11, kXPlane11Detected},
        {"lnmpln", INPUT_LNMPLN, "Little Navmap input flight plan file detected"},
        {"garmin fpl", INPUT_GARMIN_FPL, "Garmin FPL input flight plan file detected"},
        {"ofp", INPUT_OFP, "OFP input flight plan file detected"},
        {"above the kinds keeps the text", 9, "earlier text"},
        {"negative keeps the text", -1, "earlier text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_dlg.m_strInputStatus = "earlier text";
        m_dlg.m_nInputKind = static_cast<InputKind>(row.nKind);
        m_dlg.UpdateInputStatus();
        EXPECT_EQ(m_dlg.m_strInputStatus, row.expected);
        EXPECT_EQ(Shown(IDC_INPUT_STATUS), kNoInput);  // no refresh of its own
    }
}

TEST_F(OnBnClickedInputFile, DetectsKindSaysWhyARefusedFileIsRefused)
{
    const std::string output = m_dir.Path("out.FP");
    ChooseOutput(output);
    for (const CInputRow& row : kInputRows) {
        SCOPED_TRACE(row.name);
        const std::string input = m_dir.Path(std::string(row.name) + ".plan");
        if (row.bytes)
            WriteFileBytes(input, *row.bytes);
        m_dlg.m_strResult = "earlier result";
        m_dlg.m_strResultReason = "earlier reason";

        ChooseInput(input);

        EXPECT_EQ(m_dlg.m_strInputFile, input);
        EXPECT_EQ(m_dlg.m_nInputKind, row.nKind);
        EXPECT_EQ(m_dlg.m_strInputStatus, row.status);
        // The reason routemill-convert gives for the same file; a file that
        // is not there is said to be missing.
        EXPECT_EQ(m_dlg.m_strInputReason, row.nKind != INPUT_INVALID ? std::string()
                                          : row.bytes                ? CliReason(INPUT_INVALID, input, output)
                                                                     : std::string("the file does not exist"));
        EXPECT_EQ(m_dlg.m_strResult, "");
        EXPECT_EQ(m_dlg.m_strResultReason, "");
        EXPECT_EQ(m_dlg.m_strOutputFile, output);
        ExpectLinesShowMembers();
    }
    // A folder is refused with the system's word for it.
    ChooseInput(m_dir.Path(""));
    EXPECT_EQ(m_dlg.m_nInputKind, INPUT_INVALID);
    EXPECT_NE(m_dlg.m_strInputReason.find("directory"), std::string::npos) << m_dlg.m_strInputReason;
}

TEST_F(OnBnClickedInputFile, CancelOfEitherFileDialogChangesNothing)
{
    const std::string output = m_dir.Path("out.FP");
    ChooseInput(m_dir.Path("missing.pln"));
    ChooseOutput(output);
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(Shown(IDC_RESULT), kReadError);
    ASSERT_NE(Shown(IDC_RESULT_REASON), "");
    const std::map<int, std::string> shown = m_host.m_texts;

    ChooseInput(std::nullopt);
    ChooseOutput(std::nullopt);

    EXPECT_EQ(m_host.m_texts, shown);
    EXPECT_EQ(m_dlg.m_strInputFile, m_dir.Path("missing.pln"));
    EXPECT_EQ(m_dlg.m_strOutputFile, output);
    ExpectLinesShowMembers();
    EXPECT_EQ(m_host.m_profile.size(), 1u);  // the input's folder, remembered when it was chosen
}

TEST_F(OnBnClickedInputFile, OpensInTheFolderOfTheLastInput)
{
    const std::string plans = m_dir.Path("plans");
    std::filesystem::create_directories(plans);
    ChooseInput(std::nullopt);
    ChooseInput(plans + "/KSEA-KPDX.fms");
    ChooseInput(std::nullopt);
    std::filesystem::remove(plans);
    ChooseInput(std::nullopt);

    ASSERT_EQ(m_host.m_choices.size(), 4u);
    // Which files the entries offer is seen on the real file dialog.
    EXPECT_TRUE(m_host.m_choices[0].bOpenFileDialog);
    EXPECT_EQ(m_host.m_choices[0].strInitialFolder, "");  // nothing used yet: the toolkit's choice
    EXPECT_EQ(m_host.m_choices[2].strInitialFolder, plans);
    EXPECT_EQ(m_host.m_choices[3].strInitialFolder, "");  // the folder is gone
    EXPECT_EQ(m_host.m_choices[2].strFileName, "");
}

TEST_F(OnBnClickedOutputFile, KeepsInputAndCreatesNothing)
{
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    m_dlg.m_strResult = "earlier result";
    m_dlg.m_strResultReason = "earlier reason";
    const std::string output = m_dir.Path("out.FP");

    ChooseOutput(output);

    EXPECT_EQ(m_dlg.m_strOutputFile, output);
    EXPECT_EQ(m_dlg.m_strResult, "");
    EXPECT_EQ(m_dlg.m_strResultReason, "");
    EXPECT_EQ(m_dlg.m_strInputFile, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(m_dlg.m_strInputStatus, kXPlaneDetected);
    EXPECT_FALSE(std::filesystem::exists(output));
    ExpectLinesShowMembers();
}

// The output dialog proposes the input's name with .FP, in the folder of the
// last successful conversion, else in the input's folder.
TEST_F(OnBnClickedOutputFile, ProposesTheInputsNameInTheFolderOfTheLastConversion)
{
    const std::string plans = m_dir.Path("plans");
    const std::string fp = m_dir.Path("fp");
    std::filesystem::create_directories(fp);
    const std::string input = CopyOfSample("KSEA-KPDX.fms", "KSEA-KPDX.fms");

    ChooseOutput(std::nullopt);
    EXPECT_EQ(m_host.m_choices.back().strFileName, "");  // no input yet
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, "");

    ChooseInput(plans + "/EGLL-LFPG.backup.pln");  // need not exist
    ChooseOutput(std::nullopt);
    EXPECT_EQ(m_host.m_choices.back().strFileName, "EGLL-LFPG.backup.FP");
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, plans);

    // A conversion that fails remembers no folder.
    ChooseOutput(m_dir.Path("missing-folder/out.FP"));
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(m_dlg.m_strResult, kReadError);
    ChooseInput(input);
    ChooseOutput(m_dir.Path("missing-folder/out.FP"));
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(m_dlg.m_strResult, kWriteError);
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, m_strDir);
    EXPECT_EQ(m_host.GetProfileString("FileDialogs", "SaveFolder"), "");

    // Choosing a folder is not enough; converting into it is.
    ChooseOutput(fp + "/KSEA.FP");
    ChooseOutput(std::nullopt);
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, m_strDir);
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(m_dlg.m_strResult, kSuccess);
    ChooseOutput(std::nullopt);
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, fp);
    EXPECT_EQ(m_host.m_choices.back().strFileName, "KSEA-KPDX.FP");

    // A remembered folder that is gone gives way to the input's.
    std::filesystem::remove_all(fp);
    ChooseOutput(std::nullopt);
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, m_strDir);

    EXPECT_FALSE(m_host.m_choices.back().bOpenFileDialog);
    EXPECT_TRUE(m_host.m_choices.back().bOverwritePrompt);
}

TEST_F(OnDropFiles, ActsAsInputFile)
{
    const std::string output = m_dir.Path("out.FP");
    ChooseOutput(output);
    m_dlg.m_strResult = "earlier result";

    m_dlg.OnDropFiles(SamplePath("KSEA-KPDX.fms"));

    EXPECT_EQ(m_dlg.m_strInputFile, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(m_dlg.m_nInputKind, INPUT_XPLANE);
    EXPECT_EQ(m_dlg.m_strResult, "");
    EXPECT_EQ(m_dlg.m_strOutputFile, output);
    ExpectLinesShowMembers();
    EXPECT_EQ(m_host.m_choices.size(), 1u);  // no file dialog
}

// The next Input File opens where the dropped file lies.
TEST_F(OnDropFiles, RemembersTheFolder)
{
    const std::string input = m_dir.Path("KSEA-KPDX.fms");
    WriteFileBytes(input, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));

    m_dlg.OnDropFiles(input);
    ChooseInput(std::nullopt);

    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, m_strDir);
}

// Without an input Convert says so and opens no file dialog; without an
// output it runs the Save dialog with the input's name proposed, and says what
// is missing when that is cancelled. Nothing is written either way.
TEST_F(OnBnClickedConvert, WithoutBothPathsSaysWhatIsMissing)
{
    struct Row {
        const char* name;
        bool bInput;
        bool bOutput;
        std::size_t nSaveDialogs;  // run by Convert
        const char* result;
    };
    const Row rows[] = {
        {"no file chosen", false, false, 0, "Nothing to convert yet: choose a plan with Input File"},
        {"output only", false, true, 0, "Nothing to convert yet: choose a plan with Input File"},
        {"input only, Save dialog cancelled", true, false, 1, "No output file: choose where to save with Output File"},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFakeDialogHost host;
        CRoutemillDlg dlg;
        dlg.AttachHost(&host);
        dlg.OnInitDialog();
        const std::string output = m_dir.Path(std::string(row.name) + ".FP");
        if (row.bInput) {
            host.m_answers.push_back(SamplePath("KSEA-KPDX.fms"));
            dlg.OnBnClickedInputFile();
        }
        if (row.bOutput) {
            host.m_answers.push_back(output);
            dlg.OnBnClickedOutputFile();
        }
        dlg.m_strResult = "earlier result";
        dlg.m_strResultReason = "earlier reason";
        const std::size_t nBefore = host.m_choices.size();

        dlg.OnBnClickedConvert();

        ASSERT_EQ(host.m_choices.size() - nBefore, row.nSaveDialogs);
        if (row.nSaveDialogs) {
            EXPECT_FALSE(host.m_choices.back().bOpenFileDialog);
            EXPECT_EQ(host.m_choices.back().strFileName, "KSEA-KPDX.FP");
        }
        EXPECT_EQ(host.GetControlText(IDC_RESULT), row.result);
        EXPECT_EQ(host.GetControlText(IDC_RESULT_REASON), "");
        EXPECT_EQ(dlg.m_strOutputFile, row.bOutput ? output : "");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// A refused input says why on Convert before any Save dialog is run: there is
// nothing to save. A missing one is said to be missing.
TEST_F(OnBnClickedConvert, WithARefusedInputSaysWhyWithoutAskingForTheOutput)
{
    struct Row {
        const char* name;
        std::optional<std::string_view> bytes;  // nullopt: no such file
        const char* reason;                     // nullptr: the reader's
    };
    const Row rows[] = {
        {"not a plan", kNotAPlan, nullptr},
        {"broken plan", kBrokenFs9Plan, nullptr},
        {"missing file", std::nullopt, "the file does not exist"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFakeDialogHost host;
        CRoutemillDlg dlg;
        dlg.AttachHost(&host);
        dlg.OnInitDialog();
        const std::string input = m_dir.Path(std::string(row.name) + ".pln");
        if (row.bytes)
            WriteFileBytes(input, *row.bytes);
        host.m_answers.push_back(input);
        dlg.OnBnClickedInputFile();
        host.m_answers.push_back(m_dir.Path("never.FP"));  // should a Save dialog run

        dlg.OnBnClickedConvert();

        EXPECT_EQ(host.m_choices.size(), 1u);  // the open dialog only
        EXPECT_EQ(host.GetControlText(IDC_RESULT), "Error reading flight plan file!");
        EXPECT_EQ(host.GetControlText(IDC_RESULT_REASON),
                  row.reason ? std::string(row.reason) : CliReason(dlg.m_nInputKind, input, m_dir.Path("x.FP")));
        EXPECT_EQ(dlg.m_strOutputFile, "");
        EXPECT_FALSE(std::filesystem::exists(m_dir.Path("never.FP")));
    }
}

// Convert with an input and no output: the path chosen in the Save dialog is
// taken as the output and written at once.
TEST_F(OnBnClickedConvert, AsksForTheOutputAndWritesIt)
{
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    const std::string output = m_dir.Path("chosen.FP");
    m_host.m_answers.push_back(output);

    m_dlg.OnBnClickedConvert();

    ASSERT_EQ(m_host.m_choices.size(), 2u);
    EXPECT_FALSE(m_host.m_choices[1].bOpenFileDialog);
    EXPECT_EQ(m_dlg.m_strOutputFile, output);
    EXPECT_EQ(m_dlg.m_strResult, "Success!");
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_TRUE(m_host.m_questions.empty());
    ExpectLinesShowMembers();
}

TEST_F(OnBnClickedConvert, WritesThePlan)
{
    const std::string output = m_dir.Path("KSEA-KPDX.FP");
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ChooseOutput(output);

    m_dlg.OnBnClickedConvert();

    EXPECT_EQ(m_dlg.m_strResult, kSuccess);
    // Under it, what was written and where; the folder may be shown.
    EXPECT_EQ(m_dlg.m_strResultReason, "6 waypoints written to KSEA-KPDX.FP in " + m_strDir);
    EXPECT_EQ(m_host.m_enabled[IDC_SHOW_FOLDER], true);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("KSEA-KPDX.FP"));
    EXPECT_EQ(m_dlg.m_strInputFile, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(m_dlg.m_strOutputFile, output);
    EXPECT_EQ(m_dlg.m_strInputStatus, kXPlaneDetected);
    ExpectLinesShowMembers();

    // Converting the same input again writes again, asking nothing.
    WriteFileBytes(output, "changed");
    m_dlg.OnBnClickedConvert();
    EXPECT_EQ(m_dlg.m_strResult, kSuccess);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("KSEA-KPDX.FP"));
    EXPECT_TRUE(m_host.m_questions.empty());
}

// Show in Folder can be pressed only while the result line tells of a file
// written, and shows that file.
TEST_F(OnBnClickedConvert, ShowInFolderFollowsTheFileWritten)
{
    EXPECT_EQ(m_host.m_enabled[IDC_SHOW_FOLDER], false);  // from the start
    const std::string output = m_dir.Path("KSEA-KPDX.FP");
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ChooseOutput(output);
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(m_host.m_enabled[IDC_SHOW_FOLDER], true);

    EXPECT_TRUE(m_dlg.OnCommand(IDC_SHOW_FOLDER));
    EXPECT_EQ(m_host.m_shownInFolder, std::vector<std::string>{output});

    // Another input clears the result line: nothing to show any more.
    ChooseInput(SamplePath("EGLL-LFPG.pln"));
    EXPECT_EQ(m_host.m_enabled[IDC_SHOW_FOLDER], false);
    m_dlg.OnCommand(IDC_SHOW_FOLDER);
    EXPECT_EQ(m_host.m_shownInFolder.size(), 1u);
}

// A stale entry count converts; the warning stands where a reason would.
TEST_F(OnBnClickedConvert, ShowsAWarningUnderSuccess)
{
    const std::string output = m_dir.Path("stale.FP");
    ChooseInput(TestDataPath("xplane11_numenr_above_entries.fms"));
    ChooseOutput(output);

    m_dlg.OnBnClickedConvert();

    EXPECT_EQ(m_dlg.m_strResult, kSuccess);
    EXPECT_EQ(m_dlg.m_strResultReason,
              "9 waypoints written to stale.FP in " + m_strDir
                  + "\nwarning: NUMENR announces 11 entries, the route ends at the destination after 9");
    EXPECT_TRUE(std::filesystem::exists(output));
    ExpectLinesShowMembers();
}

// Every failure shows the result line with, under it, the reason that
// routemill-convert prints for the same files; the output is kept.
TEST_F(OnBnClickedConvert, SaysWhyItFailed)
{
    struct Row {
        const char* name;
        const char* input;   // bytes; nullptr: the X-Plane sample
        const char* output;  // a name in the test folder; nullptr: a folder
        const char* result;
    };
    const Row rows[] = {
        {"not a plan", kNotAPlan, "kept.FP", kReadError},
        {"empty input", "", "kept.FP", kReadError},
        {"reader stops at a broken waypoint", kBrokenFs9Plan, "kept.FP", kReadError},
        {"output folder missing", nullptr, "missing-folder/out.FP", kWriteError},
        {"output is a folder", nullptr, nullptr, kWriteError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string input = SamplePath("KSEA-KPDX.fms");
        if (row.input) {
            input = m_dir.Path("input.pln");
            WriteFileBytes(input, row.input);
        }
        const std::string output = row.output ? m_dir.Path(row.output) : m_dir.Path("folder.FP");
        if (!row.output)
            std::filesystem::create_directories(output);
        else if (row.result == kReadError)
            WriteFileBytes(output, "earlier output\r\n");
        ChooseInput(input);
        ChooseOutput(output);

        m_dlg.OnBnClickedConvert();

        EXPECT_EQ(m_dlg.m_strResult, row.result);
        EXPECT_EQ(m_dlg.m_strResultReason, CliReason(m_dlg.m_nInputKind, input, output));
        EXPECT_NE(m_dlg.m_strResultReason, "");
        ExpectLinesShowMembers();
        if (row.result == kReadError) {
            EXPECT_EQ(ReadFileBytes(output), "earlier output\r\n");
        }
    }
}

// Convert A into A.FP, choose B, Convert: A.FP is not replaced with B's plan
// without a question.
// While Convert asks whether to replace the output, the lines under the
// picture already belong to the route it shows: the plan just read, not the
// choice's read still on its way.
TEST_F(OnBnClickedConvert, AsksOverThePictureOfThePlanJustRead)
{
    const std::string output = m_dir.Path("A.FP");
    m_host.m_answers = {SamplePath("KSEA-KPDX.fms"), output, SamplePath("EGLL-LFPG.pln")};
    m_dlg.OnBnClickedInputFile();
    ASSERT_TRUE(m_host.RunPostedTask());
    m_dlg.OnBnClickedOutputFile();
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(m_dlg.m_strResult, kSuccess);
    m_dlg.OnBnClickedInputFile();  // its read's picture does not come before Convert
    ASSERT_EQ(Shown(IDC_ROUTE_SUMMARY), kReadingRoute);
    m_host.m_replies.push_back(false);

    m_dlg.OnBnClickedConvert();

    ASSERT_EQ(m_host.m_textsAtQuestions.size(), 1u);
    const std::string strSummary = m_host.m_textsAtQuestions[0][IDC_ROUTE_SUMMARY];
    EXPECT_EQ(strSummary.rfind("EGLL → LFPG · ", 0), 0u) << strSummary;
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->marks.front().strLabel, "EGLL");
}

TEST_F(OnBnClickedConvert, AsksBeforeReplacingTheOutputOfAnotherInput)
{
    struct Row {
        const char* name;
        bool bChooseOutputAgain;  // after choosing B
        bool bRemoveOutput;       // before Convert
        bool bReply;              // to the question
        bool bAsked;
        const char* result;       // "": left as it was
    };
    const Row rows[] = {
        {"no keeps the output", false, false, false, true, ""},
        {"yes replaces it", false, false, true, true, kSuccess},
        {"output chosen again for B", true, false, false, false, kSuccess},
        {"output gone", false, true, false, false, kSuccess},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFakeDialogHost host;
        CRoutemillDlg dlg;
        dlg.AttachHost(&host);
        dlg.OnInitDialog();
        const std::string output = m_dir.Path("A.FP");
        host.m_answers = {SamplePath("KSEA-KPDX.fms"), output, SamplePath("EGLL-LFPG.pln")};
        dlg.OnBnClickedInputFile();
        dlg.OnBnClickedOutputFile();
        dlg.OnBnClickedConvert();
        ASSERT_EQ(dlg.m_strResult, kSuccess);
        dlg.OnBnClickedInputFile();  // B
        if (row.bChooseOutputAgain) {
            host.m_answers.push_back(output);
            dlg.OnBnClickedOutputFile();
        }
        if (row.bRemoveOutput)
            std::filesystem::remove(output);
        host.m_replies.push_back(row.bReply);

        dlg.OnBnClickedConvert();

        ASSERT_EQ(host.m_questions.size(), row.bAsked ? 1u : 0u);
        if (row.bAsked) {
            EXPECT_EQ(host.m_questions[0].first, host.m_choices[1].strTitle);  // the output dialog's
            EXPECT_EQ(host.m_questions[0].second, output);
            // Both plans named: the one the output holds, the one that would replace it.
            EXPECT_EQ(host.m_questionTexts[0],
                      "A.FP holds the route converted from KSEA-KPDX.fms. Replace it with the route of EGLL-LFPG.pln?");
        }
        EXPECT_EQ(host.GetControlText(IDC_RESULT), row.result);
        EXPECT_EQ(ReadFileBytes(output),
                  ReadTestData(*row.result ? "expected_EGLL-LFPG.FP" : "KSEA-KPDX.FP"));

        // Once B is written there, B's Convert asks no more.
        dlg.OnBnClickedConvert();
        EXPECT_EQ(host.m_questions.size(), row.bAsked ? 2u - row.bReply : 0u);
    }
}

// An output chosen for A but not written yet holds no route of A's.
TEST_F(OnBnClickedConvert, AsksOverAnOutputChosenForAnotherInput)
{
    const std::string output = m_dir.Path("A.FP");
    WriteFileBytes(output, "earlier output\r\n");
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ChooseOutput(output);
    ChooseInput(SamplePath("EGLL-LFPG.pln"));

    m_dlg.OnBnClickedConvert();

    ASSERT_EQ(m_host.m_questionTexts.size(), 1u);
    EXPECT_EQ(m_host.m_questionTexts[0],
              "A.FP was chosen for KSEA-KPDX.fms. Replace it with the route of EGLL-LFPG.pln?");
    EXPECT_EQ(ReadFileBytes(output), "earlier output\r\n");  // No, the default
}

TEST_F(OnBnClickedConvert, AsksNothingWhenTheOutputWasChosenBeforeAnyInput)
{
    const std::string output = m_dir.Path("existing.FP");
    WriteFileBytes(output, "earlier output\r\n");  // the output dialog asked about it
    ChooseOutput(output);
    ChooseInput(SamplePath("KSEA-KPDX.fms"));

    m_dlg.OnBnClickedConvert();

    EXPECT_EQ(m_dlg.m_strResult, kSuccess);
    EXPECT_TRUE(m_host.m_questions.empty());
}

TEST_F(OnBnClickedConvert, AsksNothingWhenTheNewInputCannotBeRead)
{
    const std::string output = m_dir.Path("A.FP");
    const std::string notAPlan = m_dir.Path("notes.txt");
    WriteFileBytes(notAPlan, kNotAPlan);
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ChooseOutput(output);
    m_dlg.OnBnClickedConvert();
    ChooseInput(notAPlan);

    m_dlg.OnBnClickedConvert();

    EXPECT_EQ(m_dlg.m_strResult, kReadError);
    EXPECT_TRUE(m_host.m_questions.empty());
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("KSEA-KPDX.FP"));
}

// The input saved anew between its choice and Convert: the kind is detected
// again, the status line follows, and the new kind's reader runs.
TEST_F(OnBnClickedConvert, DetectsTheKindAgain)
{
    struct Row {
        const char* name;
        const char* before;  // sample at the choice; nullptr: not a plan
        const char* after;   // sample at Convert; nullptr: not a plan
        const char* status;
        const char* result;
        const char* written;  // expected output under tests/data; nullptr: the earlier output kept
    };
    const Row rows[] = {
        {"x-plane saved as fs9", "KSEA-KPDX.fms", "EGLL-LFPG.pln", kFs9Detected, kSuccess, "expected_EGLL-LFPG.FP"},
        {"fs9 saved as fsx", "EGLL-LFPG.pln", "KSEA-KPDX-fsx.pln", kFsxDetected, kSuccess,
         "expected_KSEA-KPDX-fsx.FP"},
        {"a plan no more", "KSEA-KPDX.fms", nullptr, kInvalid, kReadError, nullptr},
        {"a plan now", nullptr, "KSEA-KPDX.fms", kXPlaneDetected, kSuccess, "KSEA-KPDX.FP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = m_dir.Path("plan");
        const std::string output = m_dir.Path("plan.FP");
        WriteFileBytes(input, row.before ? ReadFileBytes(SamplePath(row.before)) : kNotAPlan);
        WriteFileBytes(output, "earlier output\r\n");
        ChooseInput(input);
        ChooseOutput(output);
        WriteFileBytes(input, row.after ? ReadFileBytes(SamplePath(row.after)) : kNotAPlan);

        m_dlg.OnBnClickedConvert();

        EXPECT_EQ(Shown(IDC_INPUT_STATUS), row.status);
        EXPECT_EQ(Shown(IDC_INPUT_REASON).empty(), row.status != kInvalid);
        EXPECT_EQ(Shown(IDC_RESULT), row.result);
        EXPECT_EQ(ReadFileBytes(output), row.written ? ReadTestData(row.written) : "earlier output\r\n");
        ExpectLinesShowMembers();
    }
}

// Convert shows the route of the plan it has just read, not the one read when
// the input was chosen: no stale picture beside "Success!", and none when
// the read fails. A worker's picture that comes after Convert is dropped.
TEST_F(OnBnClickedConvert, PictureFollowsThePlanJustRead)
{
    const std::string egll = ReadFileBytes(SamplePath("EGLL-LFPG.pln"));
    struct Row {
        const char* name;
        std::string after;  // the input's bytes at Convert
        const char* result;
        const char* departure;  // the picture's first mark; nullptr: no picture
    };
    const Row rows[] = {
        {"rewritten with another route", egll, kSuccess, "EGLL"},
        {"rewritten so that its reader stops", kBrokenFs9Plan, kReadError, nullptr},
        {"a plan no more", kNotAPlan, kReadError, nullptr},
    };
    const std::string input = m_dir.Path("plan");
    ChooseOutput(m_dir.Path("plan.FP"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(input, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
        ChooseInput(input);
        ASSERT_TRUE(m_host.RunPostedTask());
        ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
        WriteFileBytes(input, row.after);

        m_dlg.OnBnClickedConvert();

        EXPECT_EQ(Shown(IDC_RESULT), row.result);
        const std::optional<CRoutePicture>& picture = m_host.m_pictures[IDC_ROUTE_PICTURE];
        ASSERT_EQ(picture.has_value(), row.departure != nullptr);
        if (row.departure) {
            EXPECT_EQ(picture->marks.front().strLabel, row.departure);
            EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), picture->measure.strSummary);
        } else {
            EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), "");
        }
        EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS), "");
        ExpectLinesShowMembers();
    }

    // Convert before the worker has handed back the picture of the chosen file.
    WriteFileBytes(input, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    ChooseInput(input);
    const std::function<void()> fnChosen = m_host.TakePostedTask();
    ASSERT_TRUE(fnChosen);
    WriteFileBytes(input, egll);
    m_dlg.OnBnClickedConvert();
    EXPECT_EQ(Shown(IDC_RESULT), kSuccess);
    fnChosen();
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->marks.front().strLabel, "EGLL");
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY).rfind("EGLL → LFPG · ", 0), 0u) << Shown(IDC_ROUTE_SUMMARY);
}

TEST_F(OnCommand, RoutesButtonsToTheirHandlers)
{
    m_host.m_answers.push_back(SamplePath("KSEA-KPDX.fms"));
    EXPECT_TRUE(m_dlg.OnCommand(IDC_INPUT_FILE));
    EXPECT_EQ(m_dlg.m_strInputFile, SamplePath("KSEA-KPDX.fms"));

    m_host.m_answers.push_back(m_dir.Path("out.FP"));
    EXPECT_TRUE(m_dlg.OnCommand(IDC_OUTPUT_FILE));
    EXPECT_TRUE(m_dlg.OnCommand(IDC_CONVERT));
    EXPECT_EQ(m_dlg.m_strResult, kSuccess);

    EXPECT_FALSE(m_dlg.OnCommand(IDC_RESULT));
    EXPECT_FALSE(m_host.m_nEndResult);
}

TEST_F(OnCommand, ExitPullsTheLinesAndEndsWithIdok)
{
    m_host.m_texts[IDC_RESULT] = "shown text";

    EXPECT_TRUE(m_dlg.OnCommand(IDOK));

    EXPECT_EQ(m_host.m_nEndResult, IDOK);
    EXPECT_EQ(m_dlg.m_strResult, "shown text");
}

TEST_F(OnCommand, CancelEndsWithIdcancelAndPullsNothing)
{
    m_host.m_texts[IDC_RESULT] = "shown text";

    EXPECT_TRUE(m_dlg.OnCommand(IDCANCEL));

    EXPECT_EQ(m_host.m_nEndResult, IDCANCEL);
    EXPECT_EQ(m_dlg.m_strResult, "");
}

namespace {

using WaypointList = RoutemillDlgTest;
using NavigationData = RoutemillDlgTest;

}  // namespace

// The list shows the waypoints of the route on the picture, one row each, in
// the plan's order; it empties with the picture.
TEST_F(WaypointList, RowsFollowThePicture)
{
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    EXPECT_TRUE(m_host.m_rows[IDC_WAYPOINT_LIST].empty());  // while it is read
    ASSERT_TRUE(m_host.RunPostedTask());
    const std::vector<CWaypointRow>& rows = m_host.m_rows[IDC_WAYPOINT_LIST];
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    ASSERT_EQ(rows.size(), m_host.m_pictures[IDC_ROUTE_PICTURE]->waypoints.size());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.front().strName, "KSEA");
    EXPECT_EQ(rows.back().strName, "KPDX");
    EXPECT_EQ(rows.front().strLeg, "");
    for (const CWaypointRow& row : rows) {
        EXPECT_EQ(row.strSource, "plan");
        EXPECT_EQ(row.strNote, "");
    }
    EXPECT_EQ(m_dlg.m_waypointRows.size(), rows.size());
    EXPECT_EQ(m_host.m_marks[IDC_ROUTE_PICTURE], -1);

    // A finding of the checks is the note of its row.
    const std::string zero = m_dir.Path("zero.fms");
    WriteFileBytes(zero, "I\n3 version\n1\n3\n1 EGLL 0 51.477500 -0.461389\n11 DVR 0 0.000000 0.000000\n"
                         "1 LFPG 0 49.009700 2.547778\n");
    ChooseInput(zero);
    ASSERT_TRUE(m_host.RunPostedTask());
    ASSERT_EQ(m_host.m_rows[IDC_WAYPOINT_LIST].size(), 3u);
    EXPECT_EQ(m_host.m_rows[IDC_WAYPOINT_LIST][1].strNote, "waypoint 2 (DVR) is at 0°, 0°: a missing position?");
    EXPECT_EQ(m_host.m_rows[IDC_WAYPOINT_LIST][0].strNote, "");

    // A refused input has no rows; Convert shows the rows of the plan it read.
    const std::string notAPlan = m_dir.Path("hello.txt");
    WriteFileBytes(notAPlan, kNotAPlan);
    ChooseInput(notAPlan);
    EXPECT_TRUE(m_host.m_rows[IDC_WAYPOINT_LIST].empty());
    ChooseInput(SamplePath("EGLL-LFPG.pln"));
    ChooseOutput(m_dir.Path("out.FP"));
    m_dlg.OnBnClickedConvert();
    ASSERT_FALSE(m_host.m_rows[IDC_WAYPOINT_LIST].empty());
    EXPECT_EQ(m_host.m_rows[IDC_WAYPOINT_LIST].front().strName, "EGLL");
}

// A row chosen in the list is ringed on the picture; the ring stays while
// the same plan is drawn at another size and goes with the next plan.
TEST_F(WaypointList, ChosenRowIsMarkedOnThePicture)
{
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ASSERT_TRUE(m_host.RunPostedTask());
    const int nRows = static_cast<int>(m_host.m_rows[IDC_WAYPOINT_LIST].size());
    ASSERT_GE(nRows, 3);

    struct Row {
        int nSelected;
        int nMark;
    };
    const Row rows[] = {{1, 1}, {nRows - 1, nRows - 1}, {-1, -1}, {nRows, -1}, {-7, -1}, {0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nSelected);
        m_dlg.OnItemSelected(IDC_WAYPOINT_LIST, row.nSelected);
        EXPECT_EQ(m_host.m_marks[IDC_ROUTE_PICTURE], row.nMark);
    }
    m_dlg.OnItemSelected(IDC_WAYPOINT_LIST, 2);
    m_dlg.OnItemSelected(IDC_ROUTE_PICTURE, 1);  // not the list: nothing
    EXPECT_EQ(m_host.m_marks[IDC_ROUTE_PICTURE], 2);

    // Drawn anew for a larger window: the picture from the plan already read,
    // the rows and the ring as they were.
    const int nRowsSet = m_host.m_nRowsSet;
    m_host.m_nControlWidth = 800;
    m_host.m_nControlHeight = 300;
    m_dlg.OnSize(1000, 700);
    ASSERT_TRUE(m_host.RunPostedTask());
    ASSERT_TRUE(m_host.m_pictures[IDC_ROUTE_PICTURE].has_value());
    EXPECT_EQ(m_host.m_pictures[IDC_ROUTE_PICTURE]->nWidth, 800);
    EXPECT_EQ(m_host.m_nRowsSet, nRowsSet);
    EXPECT_EQ(m_host.m_marks[IDC_ROUTE_PICTURE], 2);
    EXPECT_EQ(m_dlg.m_nMarkedWaypoint, 2);

    ChooseInput(SamplePath("EGLL-LFPG.pln"));
    EXPECT_EQ(m_host.m_marks[IDC_ROUTE_PICTURE], -1);
    ASSERT_TRUE(m_host.RunPostedTask());
    EXPECT_EQ(m_host.m_marks[IDC_ROUTE_PICTURE], -1);
}

// The window's size is kept when it goes, and asked for when it opens next.
TEST(WindowSize, IsKeptAcrossRuns)
{
    CFakeDialogHost host;
    {
        CRoutemillDlg dlg;
        dlg.AttachHost(&host);
        dlg.OnInitDialog();
        dlg.AttachHost(nullptr);
    }
    EXPECT_FALSE(host.m_clientSize.has_value());
    EXPECT_FALSE(host.m_profile.contains("Window/Width"));  // never told a size: nothing kept

    {
        CRoutemillDlg dlg;
        dlg.AttachHost(&host);
        dlg.OnInitDialog();
        dlg.OnSize(900, 700);
        dlg.OnSize(1024, 768);
        dlg.AttachHost(nullptr);
    }
    EXPECT_EQ(host.m_profile["Window/Width"], "1024");
    EXPECT_EQ(host.m_profile["Window/Height"], "768");

    CRoutemillDlg dlg;
    dlg.AttachHost(&host);
    dlg.OnInitDialog();
    EXPECT_EQ(host.m_clientSize, std::make_pair(1024, 768));

    // A size that is no number is no size.
    for (const char* pszWidth : {"", "wide", "-5", "0", "12px"}) {
        SCOPED_TRACE(pszWidth);
        CFakeDialogHost other;
        other.m_profile["Window/Width"] = pszWidth;
        other.m_profile["Window/Height"] = "700";
        CRoutemillDlg next;
        next.AttachHost(&other);
        next.OnInitDialog();
        EXPECT_FALSE(other.m_clientSize.has_value());
    }
}

// Navigation Data: a folder or a file chosen goes first among the data
// searched, shows on its line, is kept across runs, and the input is read
// again with it; a cancelled choice changes nothing.
TEST_F(NavigationData, ChoiceIsShownKeptAndReadsTheInputAgain)
{
    EXPECT_EQ(m_dlg.m_strNavData.rfind("Navigation data: ", 0), 0u);
    EXPECT_EQ(Shown(IDC_NAVDATA_TEXT), m_dlg.m_strNavData);
    EXPECT_TRUE(m_dlg.m_navData.paths.empty());

    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ASSERT_TRUE(m_host.RunPostedTask());
    const std::string folder = m_dir.Path("X-Plane 12");
    std::filesystem::create_directory(folder);

    m_host.m_answers.push_back(std::nullopt);
    m_dlg.OnBnClickedNavData();
    EXPECT_TRUE(m_dlg.m_navData.paths.empty());
    EXPECT_FALSE(m_host.m_profile.contains("NavigationData/Path"));
    EXPECT_EQ(m_host.PostedTasks(), 0u);

    m_host.m_answers.push_back(folder);
    m_dlg.OnBnClickedNavData();
    ASSERT_FALSE(m_host.m_choices.empty());
    const CFileChoice& choice = m_host.m_choices.back();
    EXPECT_TRUE(choice.bOpenFileDialog);
    EXPECT_TRUE(choice.bFolderToo);
    EXPECT_EQ(m_dlg.m_navData.paths, std::vector<std::string>{folder});
    EXPECT_EQ(m_host.m_profile["NavigationData/Path"], folder);
    EXPECT_NE(Shown(IDC_NAVDATA_TEXT).find(folder), std::string::npos) << Shown(IDC_NAVDATA_TEXT);
    // Read again: the route goes while it is.
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), kReadingRoute);
    EXPECT_TRUE(m_host.m_rows[IDC_WAYPOINT_LIST].empty());
    ASSERT_TRUE(m_host.RunPostedTask());
    EXPECT_FALSE(m_host.m_rows[IDC_WAYPOINT_LIST].empty());

    // A second choice goes before the first; the first again moves to the front once.
    const std::string database = m_dir.Path("little_navmap_msfs24.sqlite");
    WriteFileBytes(database, "");
    m_host.m_answers.push_back(database);
    m_dlg.OnBnClickedNavData();
    EXPECT_EQ(m_dlg.m_navData.paths, (std::vector<std::string>{database, folder}));
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, m_strDir);  // where the data in use lies
    m_host.m_answers.push_back(folder);
    m_dlg.OnBnClickedNavData();
    EXPECT_EQ(m_dlg.m_navData.paths, (std::vector<std::string>{folder, database}));

    // The next run starts with the last choice.
    CRoutemillDlg next;
    next.AttachHost(&m_host);
    next.OnInitDialog();
    EXPECT_EQ(next.m_navData.paths, std::vector<std::string>{folder});
    EXPECT_TRUE(next.m_navData.bFindInstalled);
    next.AttachHost(nullptr);

    // Without an input nothing is read.
    CFakeDialogHost host;
    CRoutemillDlg empty;
    empty.AttachHost(&host);
    empty.OnInitDialog();
    host.m_answers.push_back(folder);
    empty.OnBnClickedNavData();
    EXPECT_EQ(host.PostedTasks(), 0u);
    EXPECT_EQ(host.GetControlText(IDC_ROUTE_SUMMARY), "");
}

// The reader's warning about a plan it read is said under the picture, as
// soon as it is read.
TEST_F(DrawInputRoute, SaysTheReadersWarningWithTheFindings)
{
    ChooseInput(TestDataPath("xplane11_numenr_above_entries.fms"));
    ASSERT_TRUE(m_host.RunPostedTask());
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS),
              "Warning: NUMENR announces 11 entries, the route ends at the destination after 9");
}

namespace {

// An MSFS 2024 plan is told at once when chosen: its points placed from the
// navigation data, where each came from in the list and the warnings under
// the picture; or, when a point is not in the data, why, before any Convert.
TEST_F(NavigationData, Msfs2024PlanToldWhenChosen)
{
    m_dlg.m_navData = {{TestDataPath("navdata/eddf-eddm/xplane12")}, false};
    ChooseInput(TestDataPath("msfs2024_EDDF-EDDM.pln"));
    ASSERT_TRUE(m_host.RunPostedTask());
    const std::vector<CWaypointRow>& rows = m_host.m_rows[IDC_WAYPOINT_LIST];
    ASSERT_EQ(rows.size(), 7u);
    for (const CWaypointRow& row : rows)
        EXPECT_EQ(row.strSource, "X-Plane 12 (cycle 2401)");
    EXPECT_EQ(rows[2].strName, "NEKLO");
    EXPECT_EQ(rows[2].strNote, "2 in the data, the one nearest the route taken");
    // Said of NEKLO in the list, not again under the picture: the lines there are the plan's.
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS).find("NEKLO"), std::string::npos) << Shown(IDC_ROUTE_FINDINGS);
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS).substr(0, Shown(IDC_ROUTE_FINDINGS).find('\n')),
              "Warning: 7 of 7 waypoints placed from X-Plane 12 navigation data (cycle 2401)");
    EXPECT_NE(Shown(IDC_ROUTE_FINDINGS).find("\nWarning: the departure ANEK3F from runway 25C, the arrival BETO1A and "
                                             "the RNAV approach 26L are not in the FP file"),
              std::string::npos)
        << Shown(IDC_ROUTE_FINDINGS);

    m_dlg.m_navData = {{TestDataPath("navdata/xplane12")}, false};
    ChooseInput(TestDataPath("msfs2024_EDDF-EDDM.pln"));
    ASSERT_TRUE(m_host.RunPostedTask());
    EXPECT_TRUE(m_host.m_rows[IDC_WAYPOINT_LIST].empty());
    EXPECT_EQ(Shown(IDC_ROUTE_SUMMARY), "The route cannot be read:");
    EXPECT_EQ(Shown(IDC_ROUTE_FINDINGS).rfind("waypoint 2 (CINDY, ED, intersection of EDDF) is not in the navigation "
                                              "data searched: X-Plane 12 (cycle 2403)",
                                              0),
              0u)
        << Shown(IDC_ROUTE_FINDINGS);
}

}  // namespace

namespace {

// Plans dropped at once on the dialog: what the fake's file dialog answers
// with the folder, and the batch run to its end.
class DropBatch : public RoutemillDlgTest {
public:
    void SetUp() override
    {
        RoutemillDlgTest::SetUp();
        std::filesystem::create_directory(PathOf(m_dir.Path("in")));
        std::filesystem::create_directory(PathOf(m_dir.Path("out")));
    }
    std::string In(const std::string& strName) { return m_dir.Path("in/" + strName); }
    std::string Out(const std::string& strName) { return m_dir.Path("out/" + strName); }

    // Drops paths, chooses the output folder, and runs what the worker posts until the batch ends.
    void DropAndRun(const std::vector<std::string>& paths)
    {
        m_host.m_answers.push_back(m_dir.Path("out"));
        m_dlg.OnDropPaths(paths);
        while (m_host.m_progress.empty() || m_host.m_progress.back() != std::pair(0, 0))
            ASSERT_TRUE(m_host.RunPostedTask());
    }
    std::vector<std::string> Lines() { return m_host.m_resultLines[IDC_ROUTE_PICTURE]; }
};

}  // namespace

// Several files, a folder (its plan files, not its folders'), files and
// folders together: each plan becomes OUT/NAME.FP with a line, a refused one
// says why, and the result line gives the totals.
TEST_F(DropBatch, ConvertsEachPlanIntoTheChosenFolder)
{
    WriteFileBytes(In("a.pln"), ReadFileBytes(SamplePath("EGLL-LFPG.pln")));
    WriteFileBytes(In("b.FMS"), ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    WriteFileBytes(In("notes.txt"), kNotAPlan);
    std::filesystem::create_directory(PathOf(In("sub")));
    WriteFileBytes(In("sub/c.pln"), ReadFileBytes(SamplePath("KSEA-KPDX-fsx.pln")));
    WriteFileBytes(In("sub/junk.pln"), kNotAPlan);

    struct CCase {
        const char* name;
        std::vector<std::string> dropped;
        std::vector<std::string> lines;
        const char* totals;
    };
    const std::string strRefused = "notes.txt: Error reading flight plan file! notes.txt: " + DescribeRefusedInput(In("notes.txt"));
    const CCase cases[] = {
        {"several files",
         {In("a.pln"), In("b.FMS"), In("notes.txt")},
         {"a.pln: Success! a.FP written", "b.FMS: Success! b.FP written", strRefused},
         "2 converted, 1 refused, 0 not written"},
        {"a folder",
         {In("")},
         {"a.pln: Success! a.FP written", "b.FMS: Success! b.FP written"},
         "2 converted, 0 refused, 0 not written"},
        {"a file and a folder",
         {In("notes.txt"), In("sub")},
         {strRefused, "c.pln: Success! c.FP written",
          "junk.pln: Error reading flight plan file! junk.pln: " + DescribeRefusedInput(In("sub/junk.pln"))},
         "1 converted, 2 refused, 0 not written"},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (const char* pszOld : {"a.FP", "b.FP", "c.FP"})
            std::filesystem::remove(PathOf(Out(pszOld)));
        m_host.m_progress.clear();
        const std::size_t nChoices = m_host.m_choices.size();

        DropAndRun(test.dropped);

        ASSERT_EQ(m_host.m_choices.size(), nChoices + 1);
        EXPECT_TRUE(m_host.m_choices.back().bFolderOnly);
        EXPECT_EQ(Lines(), test.lines);
        EXPECT_EQ(m_dlg.m_strResult, test.totals);
        EXPECT_EQ(m_dlg.m_strResultReason, "");
        EXPECT_EQ(m_host.m_progress.front(), std::pair(0, int(test.lines.size())));
        EXPECT_EQ(m_host.m_progress[m_host.m_progress.size() - 2], std::pair(int(test.lines.size()), int(test.lines.size())));
        EXPECT_EQ(m_host.m_profile["FileDialogs/SaveFolder"], m_dir.Path("out"));
        ExpectLinesShowMembers();
    }
    EXPECT_EQ(ReadFileBytes(Out("c.FP")).empty(), false);
    EXPECT_FALSE(std::filesystem::exists(PathOf(Out("notes.FP"))));
    // The next folder dialog opens where this one chose.
    DropAndRun({In("a.pln"), In("b.FMS")});
    EXPECT_EQ(m_host.m_choices.back().strInitialFolder, m_dir.Path("out"));

    // An input chosen afterwards brings the picture back.
    ChooseInput(In("a.pln"));
    EXPECT_TRUE(Lines().empty());
}

// Two plans of one name: the second is not written over the first's output.
TEST_F(DropBatch, NeverOverwritesWhatTheBatchWrote)
{
    std::filesystem::create_directory(PathOf(In("other")));
    WriteFileBytes(In("KSEA.pln"), ReadFileBytes(SamplePath("KSEA-KPDX-fsx.pln")));
    WriteFileBytes(In("other/KSEA.fms"), ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    CTempDir expected;
    ASSERT_EQ(ConvertFlightPlan(INPUT_FSX, In("KSEA.pln"), expected.Path("KSEA.FP")), CONVERT_SUCCESS);

    DropAndRun({In("KSEA.pln"), In("other/KSEA.fms")});

    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "KSEA.pln: Success! KSEA.FP written",
                           std::string("KSEA.fms: Error converting flight plan file! KSEA.FP: ") + kAlreadyWrittenReason}));
    EXPECT_EQ(m_dlg.m_strResult, "1 converted, 0 refused, 1 not written");
    EXPECT_EQ(ReadFileBytes(Out("KSEA.FP")), ReadFileBytes(expected.Path("KSEA.FP")));
}

// Cancel finishes the plan being converted and starts no other.
TEST_F(DropBatch, CancelStopsAfterThePlanBeingConverted)
{
    for (const char* pszName : {"1.fms", "2.fms", "3.fms"})
        WriteFileBytes(In(pszName), ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    // The worker waits after posting its first line until Cancel was clicked.
    std::promise<void> cancelled;
    std::shared_future<void> waitForCancel = cancelled.get_future().share();
    std::atomic<int> nPosted = 0;
    m_host.m_fnAfterPost = [&] {
        if (++nPosted == 1)
            waitForCancel.wait();
    };
    m_host.m_answers.push_back(m_dir.Path("out"));
    m_dlg.OnDropPaths({In("")});
    ASSERT_TRUE(m_host.RunPostedTask());
    m_dlg.OnProgressCancelled();
    cancelled.set_value();
    while (m_host.m_progress.back() != std::pair(0, 0))
        ASSERT_TRUE(m_host.RunPostedTask());

    EXPECT_EQ(Lines(), std::vector<std::string>{"1.fms: Success! 1.FP written"});
    EXPECT_EQ(m_dlg.m_strResult, "1 converted, 0 refused, 0 not written");
    EXPECT_EQ(m_dlg.m_strResultReason, "Cancelled after 1 of 3 plans");
    EXPECT_TRUE(std::filesystem::exists(PathOf(Out("1.FP"))));
    EXPECT_FALSE(std::filesystem::exists(PathOf(Out("2.FP"))));
    m_host.m_fnAfterPost = nullptr;
}

// One file dropped is the input, as before; a cancelled folder dialog
// converts nothing; a folder without plans says so.
TEST_F(DropBatch, OneFileIsTheInputAndACancelChangesNothing)
{
    WriteFileBytes(In("a.pln"), ReadFileBytes(SamplePath("EGLL-LFPG.pln")));
    WriteFileBytes(In("b.pln"), ReadFileBytes(SamplePath("EGLL-LFPG.pln")));
    m_dlg.OnDropPaths({In("a.pln")});
    EXPECT_EQ(m_dlg.m_strInputFile, In("a.pln"));
    EXPECT_TRUE(m_host.m_choices.empty());

    m_host.m_answers.push_back(std::nullopt);
    m_dlg.OnDropPaths({In("a.pln"), In("b.pln")});
    EXPECT_EQ(m_host.m_choices.size(), 1u);
    EXPECT_TRUE(m_host.m_progress.empty());
    EXPECT_FALSE(std::filesystem::exists(PathOf(Out("a.FP"))));
    EXPECT_EQ(m_dlg.m_strInputFile, In("a.pln"));

    m_dlg.OnDropPaths({m_dir.Path("out")});
    EXPECT_EQ(m_dlg.m_strResult, "Nothing to convert: no .pln or .fms file in " + m_dir.Path("out"));
    EXPECT_EQ(m_host.m_choices.size(), 1u);
}

namespace {

// The summary's count of waypoints grouped as the user's locale groups
// digits; nothing else of the line changes, and "C" groups nothing.
TEST(GroupWaypointCount, GroupsAsTheLocaleDoes)
{
    const std::string summary = "EGLL \xE2\x86\x92 LFPG \xC2\xB7 100000 waypoints \xC2\xB7 1234 nm";
    EXPECT_EQ(GroupWaypointCount(summary, std::locale::classic()), summary);
    EXPECT_EQ(GroupWaypointCount("no count here", std::locale::classic()), "no count here");
    try {
        const std::locale german("de_DE.UTF-8");
        EXPECT_EQ(GroupWaypointCount(summary, german),
                  "EGLL \xE2\x86\x92 LFPG \xC2\xB7 100.000 waypoints \xC2\xB7 1234 nm");
        EXPECT_EQ(GroupWaypointCount("A \xE2\x86\x92 B \xC2\xB7 999 waypoints \xC2\xB7 1 nm", german),
                  "A \xE2\x86\x92 B \xC2\xB7 999 waypoints \xC2\xB7 1 nm");
        EXPECT_EQ(GroupWaypointCount("A \xE2\x86\x92 B \xC2\xB7 1234567 waypoints \xC2\xB7 1 nm", german),
                  "A \xE2\x86\x92 B \xC2\xB7 1.234.567 waypoints \xC2\xB7 1 nm");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
}

}  // namespace
