#include "app/RoutemillDlg.h"

#include <chrono>
#include <filesystem>
#include <exception>
#include <new>
#include <system_error>

#include "convert/ConvertPlan.h"
#include "model/FlightPlan.h"
#include "text/PathText.h"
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

// The summary line while a worker reads the route.
const char kReadingRouteText[] = "Reading the route…";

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

// The picture of plan at nWidth x nHeight; null when memory runs out.
std::shared_ptr<const CRoutePicture> DrawPlanPicture(const CFlightPlan& plan, int nWidth, int nHeight)
{
    try {
        return std::make_shared<const CRoutePicture>(DrawRoute(plan, nWidth, nHeight));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A worker's job: the picture of strInputFile read as nKind; null when it
// cannot be read. Nothing escapes it, so that a picture, or its absence, is
// always handed back.
std::shared_ptr<const CRoutePicture> ReadRoutePicture(InputKind nKind, const std::string& strInputFile, int nWidth,
                                                      int nHeight)
{
    try {
        CFlightPlan plan;
        if (!ReadFlightPlan(nKind, plan, strInputFile))
            return nullptr;
        return DrawPlanPicture(plan, nWidth, nHeight);
    } catch (const std::exception&) {
        return nullptr;
    }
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
    : CDialog(IDD_ROUTEMILL_DIALOG),
      m_hIcon(IDR_MAINFRAME),
      m_nInputKind(INPUT_NONE),
      m_pRouteRead(std::make_shared<unsigned>(0))
{
}

CRoutemillDlg::~CRoutemillDlg()
{
    JoinRouteReads();
}

void CRoutemillDlg::OnDestroy()
{
    JoinRouteReads();
    CDialog::OnDestroy();
}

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

void CRoutemillDlg::DrawInputRoute(bool bKeepShown)
{
    // Whatever an earlier read hands back is for another input now.
    const unsigned nRead = ++*m_pRouteRead;
    int nWidth = 0, nHeight = 0;
    if (!GetRoutePictureSize(nWidth, nHeight))
        return;
    m_nRouteWidth = nWidth;
    m_nRouteHeight = nHeight;
    if (!bKeepShown) {
        ShowRoute(nullptr);
        if (m_nInputKind == INPUT_INVALID)
            return;
        m_strRouteSummary = kReadingRouteText;
    }

    // Workers that have finished need no waiting for.
    std::erase_if(m_routeReads, [](const std::future<void>& read) {
        return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // The worker touches neither the dialog nor its members: it reads
    // copies and posts the picture, which the window's thread shows if it
    // is still for the latest read.
    const auto read = [pHost = &Host(), pDlg = this, pRouteRead = std::weak_ptr<unsigned>(m_pRouteRead), nRead,
                       nKind = m_nInputKind, strInputFile = m_strInputFile, nWidth, nHeight] {
        std::shared_ptr<const CRoutePicture> pPicture = ReadRoutePicture(nKind, strInputFile, nWidth, nHeight);
        pHost->PostTask([pDlg, pRouteRead, nRead, pPicture = std::move(pPicture)] {
            const std::shared_ptr<unsigned> pLatest = pRouteRead.lock();
            if (!pLatest || *pLatest != nRead)
                return;
            pDlg->ShowRoute(pPicture);
            pDlg->UpdateData(false);
        });
    };
    try {
        m_routeReads.push_back(std::async(std::launch::async, read));
    } catch (const std::system_error&) {
        read();  // no thread to be had: read here, the picture comes the same way
    }
}

void CRoutemillDlg::OnSize(int, int)
{
    // Only a route shown, or on its way, is drawn again.
    int nWidth = 0, nHeight = 0;
    if (m_strRouteSummary.empty() || !GetRoutePictureSize(nWidth, nHeight)
        || (nWidth == m_nRouteWidth && nHeight == m_nRouteHeight))
        return;
    DrawInputRoute(true);
    UpdateData(false);
}

void CRoutemillDlg::DrawPlanRoute(const CFlightPlan* pPlan)
{
    ++*m_pRouteRead;
    int nWidth = 0, nHeight = 0;
    if (!GetRoutePictureSize(nWidth, nHeight))
        return;
    m_nRouteWidth = nWidth;
    m_nRouteHeight = nHeight;
    ShowRoute(pPlan ? DrawPlanPicture(*pPlan, nWidth, nHeight) : nullptr);
}

void CRoutemillDlg::ShowRoute(std::shared_ptr<const CRoutePicture> pPicture)
{
    m_pRoutePicture = std::move(pPicture);
    m_strRouteSummary = m_pRoutePicture ? m_pRoutePicture->measure.strSummary : std::string();
    m_strRouteFindings = m_pRoutePicture ? FindingLines(m_pRoutePicture->measure.findings) : std::string();
    Host().SetRoutePicture(IDC_ROUTE_PICTURE, m_pRoutePicture.get());
}

bool CRoutemillDlg::GetRoutePictureSize(int& nWidth, int& nHeight)
{
    // The control's size; where the host cannot tell it, twice its size in
    // dialog units (about its size at 100 %), for the host to scale.
    const CDialogTemplate* pTemplate = FindDialogTemplate(GetTemplateID());
    for (const CControlTemplate& control : pTemplate ? pTemplate->controls : std::span<const CControlTemplate>()) {
        if (control.nID != IDC_ROUTE_PICTURE)
            continue;
        nWidth = 2 * control.cx;
        nHeight = 2 * control.cy;
        Host().GetControlSize(IDC_ROUTE_PICTURE, nWidth, nHeight);
        return true;
    }
    return false;
}

void CRoutemillDlg::JoinRouteReads()
{
    ++*m_pRouteRead;
    m_routeReads.clear();  // each waits for its worker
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

    // The input opened once: its kind, its status lines and the plan, or why it is refused.
    CFlightPlan plan;
    std::string strReason;
    std::string strWarning;
    ConvertResult result = CONVERT_READ_ERROR;
    const bool bRead = ReadInputPlan(m_strInputFile, m_nInputKind, plan, &strReason, &strWarning);
    UpdateInputStatus();
    m_strInputReason = m_nInputKind == INPUT_INVALID ? strReason : std::string();
    // The picture shows what is converted: the file may have changed since it was chosen.
    // Its lines go with it, before any question is asked over them.
    DrawPlanRoute(bRead ? &plan : nullptr);
    UpdateData(false);
    if (bRead) {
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
