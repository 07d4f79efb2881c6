#include "app/RoutemillDlg.h"

#include <filesystem>
#include <system_error>

#include "convert/ConvertPlan.h"
#include "model/FlightPlan.h"
#include "model/PathText.h"
#include "readers/DescribeRefusedInput.h"
#include "readers/DetectInputKind.h"
#include "res/DialogTemplate.h"
#include "res/resource.h"
#include "route/RoutePicture.h"
#include "writer/WriteOutputPlan.h"

namespace {

const char kOutputTitle[] = "Vantrel Output File";

// What Convert says when a path is missing.
const char kNoInputText[] = "Nothing to convert yet: choose a plan with Input File";
const char kNoOutputText[] = "No output file: choose where to save with Output File";

// Where the file dialogs' folders are kept.
const char kFileDialogs[] = "FileDialogs";
const char kOpenFolder[] = "OpenFolder";
const char kSaveFolder[] = "SaveFolder";

// The findings on at most two lines: both of two, or the first and how many more.
std::string FindingLines(const std::vector<CRouteFinding>& findings)
{
    std::string strLines;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        if (!strLines.empty())
            strLines += '\n';
        if (i == 1 && findings.size() > 2) {
            strLines += "Warning: " + std::to_string(findings.size() - 1) + " more points look wrong";
            break;
        }
        strLines += "Warning: " + findings[i].strText;
    }
    return strLines;
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(PathOf(path), error);
}

// True also for a link that leads nowhere: writing would follow it.
bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(PathOf(path), error));
}

}  // namespace

CRoutemillDlg::CRoutemillDlg()
    : CDialog(IDD_ROUTEMILL_DIALOG), m_hIcon(IDR_MAINFRAME), m_nInputKind(INPUT_NONE)
{
}

CRoutemillDlg::~CRoutemillDlg() = default;

void CRoutemillDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INPUT_PATH, m_strInputFile);
    DDX_Text(pDX, IDC_OUTPUT_PATH, m_strOutputFile);
    DDX_Text(pDX, IDC_INPUT_STATUS, m_strInputStatus);
    DDX_Text(pDX, IDC_RESULT, m_strResult);
    DDX_Text(pDX, IDC_INPUT_REASON, m_strInputReason);
    DDX_Text(pDX, IDC_RESULT_REASON, m_strResultReason);
    DDX_Text(pDX, IDC_ROUTE_SUMMARY, m_strRouteSummary);
    DDX_Text(pDX, IDC_ROUTE_FINDINGS, m_strRouteFindings);
}

std::span<const CCommandEntry> CRoutemillDlg::GetCommandMap() const
{
    static const CCommandEntry commandMap[] = {
        OnBnClicked(IDC_INPUT_FILE, &CRoutemillDlg::OnBnClickedInputFile),
        OnBnClicked(IDC_OUTPUT_FILE, &CRoutemillDlg::OnBnClickedOutputFile),
        OnBnClicked(IDC_CONVERT, &CRoutemillDlg::OnBnClickedConvert),
    };
    return commandMap;
}

bool CRoutemillDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    Host().SetIcon(m_hIcon);
    Host().DragAcceptFiles();

    UpdateInputStatus();
    UpdateData(false);

    if (!m_strStartFile.empty())
        SetInputFile(m_strStartFile);
    return true;
}

void CRoutemillDlg::UpdateInputStatus()
{
    if (const char* pszStatus = InputStatusText(m_nInputKind))
        m_strInputStatus = pszStatus;
}

void CRoutemillDlg::OnBnClickedInputFile()
{
    // Plans first; every file is one choice away, since the kind is told
    // from the content and not from the name.
    const CFileChoice choice{
        .bOpenFileDialog = true,
        .strTitle = "FS9, FSX or X-Plane Flight Plan File",
        .filters = {{"Flight plans (*.pln *.PLN *.fms *.FMS)", "*.pln;*.fms"}, {"All Files (*.*)", "*.*"}},
        .strDefaultExt = "",
        .bOverwritePrompt = false,
        .strInitialFolder = RememberedFolder(kOpenFolder),
        .strFileName = "",
    };
    std::string strPath;
    if (!Host().ChooseFile(choice, strPath))
        return;

    RememberFolder(kOpenFolder, strPath);
    SetInputFile(strPath);
}

void CRoutemillDlg::OnDropFiles(const std::string& strPath)
{
    SetInputFile(strPath);
}

void CRoutemillDlg::SetInputFile(const std::string& strPath)
{
    m_strInputFile = strPath;
    DetectInput();
    DrawInputRoute();
    ClearResult();
    UpdateData(false);
}

void CRoutemillDlg::DrawInputRoute()
{
    m_pRoutePicture.reset();
    m_strRouteSummary.clear();
    m_strRouteFindings.clear();
    // Drawn at the control's size; where the host cannot tell it, at twice
    // its size in dialog units (about its size at 100 %), for the host to scale.
    const CDialogTemplate* pTemplate = FindDialogTemplate(GetTemplateID());
    for (const CControlTemplate& control : pTemplate ? pTemplate->controls : std::span<const CControlTemplate>()) {
        if (control.nID != IDC_ROUTE_PICTURE)
            continue;
        int nWidth = 2 * control.cx, nHeight = 2 * control.cy;
        Host().GetControlSize(IDC_ROUTE_PICTURE, nWidth, nHeight);
        CFlightPlan plan;
        if (m_nInputKind != INPUT_INVALID && ReadFlightPlan(m_nInputKind, plan, m_strInputFile)) {
            m_pRoutePicture = std::make_unique<CRoutePicture>(DrawRoute(plan, nWidth, nHeight));
            m_strRouteSummary = m_pRoutePicture->measure.strSummary;
            m_strRouteFindings = FindingLines(m_pRoutePicture->measure.findings);
        }
        Host().SetRoutePicture(IDC_ROUTE_PICTURE, m_pRoutePicture.get());
    }
}

void CRoutemillDlg::DetectInput()
{
    m_nInputKind = DetectInputKind(m_strInputFile);
    UpdateInputStatus();
    m_strInputReason = m_nInputKind == INPUT_INVALID ? DescribeRefusedInput(m_strInputFile) : std::string();
}

void CRoutemillDlg::ClearResult()
{
    m_strResult.clear();
    m_strResultReason.clear();
}

void CRoutemillDlg::OnBnClickedOutputFile()
{
    // The input's name with .FP, in the folder of the last conversion, else
    // beside the input.
    std::string strFileName;
    std::string strFolder = RememberedFolder(kSaveFolder);
    if (!m_strInputFile.empty()) {
        const std::filesystem::path input = PathOf(m_strInputFile);
        strFileName = TextOf(input.filename().replace_extension(".FP"));
        if (strFolder.empty())
            strFolder = TextOf(input.parent_path());
    }
    const CFileChoice choice{
        .bOpenFileDialog = false,
        .strTitle = kOutputTitle,
        .filters = {{"FP Files (*.FP)", "*.FP"}},
        .strDefaultExt = ".FP",
        .bOverwritePrompt = true,
        .strInitialFolder = strFolder,
        .strFileName = strFileName,
    };
    std::string strPath;
    if (!Host().ChooseFile(choice, strPath))
        return;

    m_strOutputFile = strPath;
    m_strOutputSource = m_strInputFile;
    ClearResult();
    UpdateData(false);
}

void CRoutemillDlg::OnBnClickedConvert()
{
    // Both paths are needed. Without an output the Save dialog asks for one,
    // the input's name proposed; without an input, or when the Save dialog is
    // cancelled, the result line says what is missing and nothing is written.
    if (!m_strInputFile.empty() && m_strOutputFile.empty())
        OnBnClickedOutputFile();
    if (m_strInputFile.empty() || m_strOutputFile.empty()) {
        ClearResult();
        m_strResult = m_strInputFile.empty() ? kNoInputText : kNoOutputText;
        UpdateData(false);
        return;
    }

    DetectInput();
    CFlightPlan plan;
    std::string strReason;
    std::string strWarning;
    ConvertResult result = CONVERT_READ_ERROR;
    if (ReadFlightPlan(m_nInputKind, plan, m_strInputFile, &strReason, &strWarning)) {
        if (IsStaleOutput() && !Host().ConfirmOverwrite(kOutputTitle, m_strOutputFile)) {
            UpdateData(false);  // the status line, should the kind have changed
            return;
        }
        result = WriteOutputPlan(plan, m_strOutputFile, &strReason) ? CONVERT_SUCCESS : CONVERT_WRITE_ERROR;
    }

    m_strResult = ConvertResultText(result);
    m_strResultReason = result != CONVERT_SUCCESS ? strReason
                        : strWarning.empty()      ? std::string()
                                                  : "warning: " + strWarning;
    if (result == CONVERT_SUCCESS) {
        m_strOutputSource = m_strInputFile;
        RememberFolder(kSaveFolder, m_strOutputFile);
    }
    UpdateData(false);
}

bool CRoutemillDlg::IsStaleOutput() const
{
    return !m_strOutputSource.empty() && m_strOutputSource != m_strInputFile && Exists(m_strOutputFile);
}

std::string CRoutemillDlg::RememberedFolder(const char* pszEntry)
{
    std::string strFolder = Host().GetProfileString(kFileDialogs, pszEntry);
    return IsFolder(strFolder) ? strFolder : std::string();
}

void CRoutemillDlg::RememberFolder(const char* pszEntry, const std::string& strFile)
{
    const std::string strFolder = TextOf(PathOf(strFile).parent_path());
    if (!strFolder.empty())
        Host().WriteProfileString(kFileDialogs, pszEntry, strFolder);
}
