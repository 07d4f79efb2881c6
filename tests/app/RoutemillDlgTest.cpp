#include <gtest/gtest.h>

#include <filesystem>

#include "FakeDialogHost.h"
#include "StatusTexts.h"
#include "TestFiles.h"
#include "app/RoutemillDlg.h"
#include "model/InputKind.h"
#include "res/resource.h"

namespace {

const char kFs9Plan[] = "[flightplan]\ndeparture_id=KSEA, N47* 26.99', W122* 18.71', +000433.00\n";
const char kFsxPlan[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n"
    "</SimBase.Document>\n";
const char kXPlanePlan[] = "I\n3 version\n1\n0\n";
const char kNotAPlan[] = "Hello\n";

// An input file of each kind, and the status line it gives.
struct CInputRow {
    const char* name;
    const char* bytes;  // nullptr: no such file
    InputKind nKind;
    const char* status;
};
const CInputRow kInputRows[] = {
    {"fs9", kFs9Plan, INPUT_FS9, kFs9Detected},
    {"fsx", kFsxPlan, INPUT_FSX, kFsxDetected},
    {"xplane", kXPlanePlan, INPUT_XPLANE, kXPlaneDetected},
    {"not a plan", kNotAPlan, INPUT_INVALID, kInvalid},
    {"missing file", nullptr, INPUT_INVALID, kInvalid},
};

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
    std::string Shown(int nID) const { return m_host.GetControlText(nID); }

    // Every line shows its member.
    void ExpectLinesShowMembers() const
    {
        EXPECT_EQ(Shown(IDC_INPUT_PATH), m_dlg.m_strInputFile);
        EXPECT_EQ(Shown(IDC_OUTPUT_PATH), m_dlg.m_strOutputFile);
        EXPECT_EQ(Shown(IDC_INPUT_STATUS), m_dlg.m_strInputStatus);
        EXPECT_EQ(Shown(IDC_RESULT), m_dlg.m_strResult);
    }

    CTempDir m_dir;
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

}  // namespace

TEST_F(OnInitDialog, ShowsNoInputStatusAndEmptyLines)
{
    EXPECT_TRUE(m_bFocusFirst);
    EXPECT_EQ(m_dlg.m_nInputKind, INPUT_NONE);
    EXPECT_EQ(Shown(IDC_INPUT_STATUS), kNoInput);
    EXPECT_EQ(Shown(IDC_INPUT_PATH), "");
    EXPECT_EQ(Shown(IDC_OUTPUT_PATH), "");
    EXPECT_EQ(Shown(IDC_RESULT), "");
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
            WriteFileBytes(input, row.bytes);
        CFakeDialogHost host;
        CRoutemillDlg dlg;
        dlg.m_strStartFile = input;
        dlg.AttachHost(&host);

        EXPECT_TRUE(dlg.OnInitDialog());

        EXPECT_EQ(dlg.m_strInputFile, input);
        EXPECT_EQ(dlg.m_nInputKind, row.nKind);
        EXPECT_EQ(host.GetControlText(IDC_INPUT_PATH), input);
        EXPECT_EQ(host.GetControlText(IDC_INPUT_STATUS), row.status);
        EXPECT_EQ(host.GetControlText(IDC_OUTPUT_PATH), "");
        EXPECT_EQ(host.GetControlText(IDC_RESULT), "");
        EXPECT_TRUE(host.m_choices.empty());  // no file dialog
    }
}

TEST_F(UpdateInputStatus, TextPerKind)
{
    struct Row {
        const char* name;
        int nKind;
        const char* expected;
    };
    const Row rows[] = {
        {"none", INPUT_NONE, kNoInput},
        {"invalid", INPUT_INVALID, kInvalid},
        {"fs9", INPUT_FS9, kFs9Detected},
        {"fsx", INPUT_FSX, kFsxDetected},
        {"xplane", INPUT_XPLANE, kXPlaneDetected},
        {"xplane11", INPUT_XPLANE11, kXPlane11Detected},
        {"above the kinds keeps the text", 6, "earlier text"},
        {"negative keeps the text", -1, "earlier text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_dlg.m_strInputStatus = "earlier text";
        m_dlg.m_nInputKind = row.nKind;
        const int nPushes = m_host.m_nPushes;
        m_dlg.UpdateInputStatus();
        EXPECT_EQ(m_dlg.m_strInputStatus, row.expected);
        EXPECT_EQ(m_host.m_nPushes, nPushes);  // no refresh of its own
    }
}

TEST_F(OnBnClickedInputFile, AsksForAnyFileThenOutputAsksForFpFile)
{
    ChooseInput(std::nullopt);
    ChooseOutput(std::nullopt);
    ASSERT_EQ(m_host.m_choices.size(), 2u);

    const CFileChoice& input = m_host.m_choices[0];
    EXPECT_TRUE(input.bOpenFileDialog);
    EXPECT_EQ(input.strTitle, "FS9, FSX or X-Plane Flight Plan File");
    EXPECT_EQ(input.strFilterName, "All Files (*.*)");
    EXPECT_EQ(input.strFilterPattern, "*.*");
    EXPECT_EQ(input.strDefaultExt, "");
    EXPECT_FALSE(input.bOverwritePrompt);
    EXPECT_EQ(input.strInitialFolder, "");

    const CFileChoice& output = m_host.m_choices[1];
    EXPECT_FALSE(output.bOpenFileDialog);
    EXPECT_EQ(output.strTitle, "Vantrel Output File");
    EXPECT_EQ(output.strFilterName, "FP Files (*.FP)");
    EXPECT_EQ(output.strFilterPattern, "*.FP");
    EXPECT_EQ(output.strDefaultExt, ".FP");
    EXPECT_TRUE(output.bOverwritePrompt);
    EXPECT_EQ(output.strInitialFolder, "");  // no input yet
}

TEST_F(OnBnClickedOutputFile, SuggestsTheInputFilesFolder)
{
    const std::string input = m_dir.Path("plans/KSEA-KPDX.fms");
    ChooseInput(input);  // need not exist
    ChooseOutput(std::nullopt);
    m_dlg.OnDropFiles(SamplePath("KSEA-KPDX.fms"));
    ChooseOutput(std::nullopt);
    ChooseInput(std::nullopt);

    ASSERT_EQ(m_host.m_choices.size(), 4u);
    EXPECT_EQ(m_host.m_choices[1].strInitialFolder, m_dir.Path("plans"));
    EXPECT_EQ(m_host.m_choices[2].strInitialFolder, std::filesystem::path(SamplePath("KSEA-KPDX.fms")).parent_path());
    EXPECT_EQ(m_host.m_choices[3].strInitialFolder, "");  // the input dialog suggests none
}

TEST_F(OnBnClickedInputFile, CancelOfEitherFileDialogChangesNothing)
{
    const std::string output = m_dir.Path("out.FP");
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ChooseOutput(output);
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(Shown(IDC_RESULT), kSuccess);

    struct Row {
        const char* name;
        void (RoutemillDlgTest::*pfnChoose)(const std::optional<std::string>&);
    };
    const Row rows[] = {
        {"input file", &RoutemillDlgTest::ChooseInput},
        {"output file", &RoutemillDlgTest::ChooseOutput},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int nPushes = m_host.m_nPushes;

        (this->*row.pfnChoose)(std::nullopt);

        EXPECT_EQ(m_host.m_nPushes, nPushes);
        EXPECT_EQ(m_dlg.m_strInputFile, SamplePath("KSEA-KPDX.fms"));
        EXPECT_EQ(m_dlg.m_nInputKind, INPUT_XPLANE);
        EXPECT_EQ(m_dlg.m_strOutputFile, output);
        EXPECT_EQ(m_dlg.m_strResult, kSuccess);
        ExpectLinesShowMembers();
    }
}

TEST_F(OnBnClickedInputFile, DetectsKindKeepsOutputEmptiesResult)
{
    const std::string output = m_dir.Path("out.FP");
    ChooseOutput(output);
    for (const CInputRow& row : kInputRows) {
        SCOPED_TRACE(row.name);
        const std::string input = m_dir.Path(std::string(row.name) + ".plan");
        if (row.bytes)
            WriteFileBytes(input, row.bytes);
        m_dlg.m_strResult = "earlier result";

        ChooseInput(input);

        EXPECT_EQ(m_dlg.m_strInputFile, input);
        EXPECT_EQ(m_dlg.m_nInputKind, row.nKind);
        EXPECT_EQ(m_dlg.m_strInputStatus, row.status);
        EXPECT_EQ(m_dlg.m_strResult, "");
        EXPECT_EQ(m_dlg.m_strOutputFile, output);
        ExpectLinesShowMembers();
    }
}

TEST_F(OnBnClickedOutputFile, KeepsInputAndCreatesNothing)
{
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    m_dlg.m_strResult = "earlier result";
    const std::string output = m_dir.Path("out.FP");

    ChooseOutput(output);

    EXPECT_EQ(m_dlg.m_strOutputFile, output);
    EXPECT_EQ(m_dlg.m_strResult, "");
    EXPECT_EQ(m_dlg.m_strInputFile, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(m_dlg.m_strInputStatus, kXPlaneDetected);
    EXPECT_FALSE(std::filesystem::exists(output));
    ExpectLinesShowMembers();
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

TEST_F(OnBnClickedConvert, WithoutBothPathsTouchesNothing)
{
    struct Row {
        const char* name;
        bool bInput;
        bool bOutput;
    };
    const Row rows[] = {
        {"no file chosen", false, false},
        {"input only", true, false},
        {"output only", false, true},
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
        const int nPushes = host.m_nPushes;

        dlg.OnBnClickedConvert();

        EXPECT_EQ(dlg.m_strResult, "");
        EXPECT_EQ(host.GetControlText(IDC_RESULT), "");
        EXPECT_GT(host.m_nPushes, nPushes);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST_F(OnBnClickedConvert, WritesThePlan)
{
    const std::string output = m_dir.Path("KSEA-KPDX.FP");
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    ChooseOutput(output);

    m_dlg.OnBnClickedConvert();

    EXPECT_EQ(m_dlg.m_strResult, kSuccess);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("KSEA-KPDX.FP"));
    EXPECT_EQ(m_dlg.m_strInputFile, SamplePath("KSEA-KPDX.fms"));
    EXPECT_EQ(m_dlg.m_strOutputFile, output);
    EXPECT_EQ(m_dlg.m_nInputKind, INPUT_XPLANE);
    EXPECT_EQ(m_dlg.m_strInputStatus, kXPlaneDetected);
    ExpectLinesShowMembers();

    // A second Convert writes again, asking nothing.
    WriteFileBytes(output, "changed");
    m_dlg.OnBnClickedConvert();
    EXPECT_EQ(m_dlg.m_strResult, kSuccess);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("KSEA-KPDX.FP"));
    EXPECT_EQ(m_host.m_choices.size(), 2u);
}

TEST_F(OnBnClickedConvert, ReportsReadingErrorAndKeepsOutput)
{
    struct Row {
        const char* name;
        const char* bytes;
        bool bRemoveBeforeConvert;
    };
    const Row rows[] = {
        {"not a plan", kNotAPlan, false},
        {"plan removed after the choice", kXPlanePlan, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = m_dir.Path("input.plan");
        const std::string output = m_dir.Path("existing.FP");
        WriteFileBytes(input, row.bytes);
        WriteFileBytes(output, "earlier output\r\n");
        ChooseInput(input);
        ChooseOutput(output);
        if (row.bRemoveBeforeConvert)
            std::filesystem::remove(input);

        m_dlg.OnBnClickedConvert();

        EXPECT_EQ(m_dlg.m_strResult, kReadError);
        EXPECT_EQ(Shown(IDC_RESULT), kReadError);
        EXPECT_EQ(ReadFileBytes(output), "earlier output\r\n");
    }
}

TEST_F(OnBnClickedConvert, ReportsWritingError)
{
    const std::string outputs[] = {m_dir.Path("missing-folder/out.FP"), "/dev/full"};
    ChooseInput(SamplePath("KSEA-KPDX.fms"));
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        ChooseOutput(output);

        m_dlg.OnBnClickedConvert();

        EXPECT_EQ(m_dlg.m_strResult, kWriteError);
        EXPECT_EQ(Shown(IDC_RESULT), kWriteError);
    }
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
