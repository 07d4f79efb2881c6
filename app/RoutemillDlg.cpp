#include "app/RoutemillDlg.h"

#include <charconv>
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

// Why an input that is not there is refused.
const char kMissingInputText[] = "the file does not exist";

// The summary line while a worker reads the route, and when it could not.
const char kReadingRouteText[] = "Reading the route…";
const char kUnreadableRouteText[] = "The route cannot be read:";

// Where the file dialogs' folders are kept.
const char kFileDialogs[] = "FileDialogs";
const char kOpenFolder[] = "OpenFolder";
const char kSaveFolder[] = "SaveFolder";

// Where the window's size and the navigation data chosen are kept.
const char kWindow[] = "Window";
const char kWidth[] = "Width";
const char kHeight[] = "Height";
const char kNavigationData[] = "NavigationData";
const char kNavDataPath[] = "Path";

// "warning: " before each line of the reader's warnings.
std::string WarningLines(const std::string& strWarning)
{
    std::string strLines = "warning: ";
    for (const char ch : strWarning)
        strLines += ch == '\n' ? std::string("\nwarning: ") : std::string(1, ch);
    return strLines;
}

// Each of the reader's warnings about the whole plan (one a line: where the
// points came from, what the FP file leaves out), then the findings on at most two lines: all
// of two, else the first and how many more points look wrong.
std::string FindingLines(const std::string& strWarning, const CRouteMeasure& measure)
{
    const std::vector<CRouteFinding>& findings = measure.findings;
    std::vector<std::string> lines;
    for (std::size_t nStart = 0; nStart < strWarning.size();) {
        const std::size_t nEnd = std::min(strWarning.find('\n', nStart), strWarning.size());
        // What is said of one waypoint ("waypoint 3 (NEKLO, ED, intersection): 2 in
        // the data, ...") is its note in the list, marked there and on the picture.
        if (strWarning.compare(nStart, 9, "waypoint ") != 0)
            lines.push_back("Warning: " + strWarning.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    const std::size_t nFirst = lines.size();
    for (std::size_t i = 0; i < findings.size(); ++i) {
        if (lines.size() == nFirst + 1 && measure.nFindings - i > 1) {
            lines.push_back("Warning: " + std::to_string(measure.nFindings - i) + " more points look wrong");
            break;
        }
        lines.push_back("Warning: " + findings[i].strText);
    }
    std::string strLines;
    for (const std::string& strLine : lines)
        strLines += (strLines.empty() ? "" : "\n") + strLine;
    return strLines;
}

// The picture of plan at nWidth x nHeight with the plan's rows; no picture
// when memory runs out.
CRouteRead DrawPlanPicture(std::shared_ptr<const CFlightPlan> pPlan, int nWidth, int nHeight)
{
    CRouteRead read;
    try {
        auto pPicture = std::make_shared<const CRoutePicture>(DrawRoute(*pPlan, nWidth, nHeight));
        read.rows = ListWaypoints(*pPlan, pPicture->measure.findings);
        read.pPicture = std::move(pPicture);
        read.pPlan = std::move(pPlan);
    } catch (const std::bad_alloc&) {
        read = {};
    }
    return read;
}

// A worker's job: strInputFile read as nKind with its picture, or why it
// cannot be read. Nothing escapes it, so that a picture, or its absence, is
// always handed back.
// A read stopped by bStop gives nothing.
CRouteRead ReadRoutePicture(InputKind nKind, const std::string& strInputFile, const CNavDataChoice& navData, int nWidth,
                            int nHeight, const std::atomic<bool>& bStop)
{
    try {
        auto pPlan = std::make_shared<CFlightPlan>();
        std::string strReason, strWarning;
        if (!ReadFlightPlan(nKind, *pPlan, strInputFile, &strReason, &strWarning, &navData, &bStop) || bStop) {
            if (bStop)
                return {};
            CRouteRead failed;
            failed.strReason = strReason.empty() ? std::string("the plan cannot be read") : strReason;
            return failed;
        }
        CRouteRead read = DrawPlanPicture(std::move(pPlan), nWidth, nHeight);
        read.strWarning = std::move(strWarning);
        return read;
    } catch (const std::exception&) {
        return {};
    }
}

// The locale the user's environment names (LANG, LC_ALL), for grouping
// digits; the "C" locale when it names none that is installed.
std::locale UserLocale()
{
    try {
        return std::locale("");
    } catch (const std::exception&) {
        return std::locale::classic();
    }
}

// A size kept as text; 0 when none is kept or it is not a number.
int SizeOf(const std::string& strText)
{
    int nValue = 0;
    const auto [ptr, error] = std::from_chars(strText.data(), strText.data() + strText.size(), nValue);
    return error == std::errc() && ptr == strText.data() + strText.size() && nValue > 0 ? nValue : 0;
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

// What Convert wrote: "6 waypoints written to EGLL-LFPG.FP in /home/pilot/fp",
// the name first, so that a line too short for the folder keeps it.
std::string WrittenText(const CFlightPlan& plan, const std::string& strOutputFile)
{
    const std::size_t nWaypoints = plan.m_waypoints.size();
    const std::filesystem::path output = PathOf(strOutputFile);
    return std::to_string(nWaypoints) + (nWaypoints == 1 ? " waypoint written to " : " waypoints written to ")
           + TextOf(output.filename()) + " in " + TextOf(output.parent_path());
}

// Why strInputFile is refused: strReason, the reader's, unless the file is
// not there at all, which is said in words of its own.
std::string RefusalReason(const std::string& strInputFile, const std::string& strReason)
{
    return Exists(strInputFile) ? strReason : std::string(kMissingInputText);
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
    JoinBatch();
    JoinRouteReads();
}

void CRoutemillDlg::OnDestroy()
{
    JoinBatch();
    JoinRouteReads();
    if (m_nClientWidth > 0 && m_nClientHeight > 0) {
        Host().WriteProfileString(kWindow, kWidth, std::to_string(m_nClientWidth));
        Host().WriteProfileString(kWindow, kHeight, std::to_string(m_nClientHeight));
    }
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
    DDX_Text(pDX, IDC_NAVDATA_TEXT, m_strNavData);
}

std::span<const CCommandEntry> CRoutemillDlg::GetCommandMap() const
{
    static const CCommandEntry commandMap[] = {
        OnBnClicked(IDC_INPUT_FILE, &CRoutemillDlg::OnBnClickedInputFile),
        OnBnClicked(IDC_OUTPUT_FILE, &CRoutemillDlg::OnBnClickedOutputFile),
        OnBnClicked(IDC_CONVERT, &CRoutemillDlg::OnBnClickedConvert),
        OnBnClicked(IDC_NAVDATA, &CRoutemillDlg::OnBnClickedNavData),
        OnBnClicked(IDC_SHOW_FOLDER, &CRoutemillDlg::OnBnClickedShowFolder),
    };
    return commandMap;
}

bool CRoutemillDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    Host().SetIcon(m_hIcon);
    Host().DragAcceptFiles();
    const int nWidth = SizeOf(Host().GetProfileString(kWindow, kWidth));
    const int nHeight = SizeOf(Host().GetProfileString(kWindow, kHeight));
    if (nWidth && nHeight)
        Host().SetClientSize(nWidth, nHeight);

    const std::string strNavData = Host().GetProfileString(kNavigationData, kNavDataPath);
    if (!strNavData.empty())
        m_navData.paths.insert(m_navData.paths.begin(), strNavData);
    DescribeNavDataInUse();

    UpdateInputStatus();
    UpdateData(false);
    Host().EnableControl(IDC_SHOW_FOLDER, false);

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
        .filters = {{"Flight plans (*.pln *.PLN *.fms *.FMS *.lnmpln *.fpl *.FPL)", "*.pln;*.fms;*.lnmpln;*.fpl"},
                    {"Flight files of online planners (*.xml *.json)", "*.xml;*.json"},
                    {"All Files (*.*)", "*.*"}},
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
    RememberFolder(kOpenFolder, strPath);
    SetInputFile(strPath);
}

void CRoutemillDlg::SetInputFile(const std::string& strPath)
{
    m_strInputFile = strPath;
    HideBatchLines();
    DetectInput();
    DrawInputRoute();
    ClearResult();
    UpdateData(false);
}

void CRoutemillDlg::DrawInputRoute(bool bKeepShown)
{
    // Whatever an earlier read hands back is for another input now: it is
    // stopped where it is.
    const unsigned nRead = ++*m_pRouteRead;
    StopRouteRead();
    int nWidth = 0, nHeight = 0;
    if (!GetRoutePictureSize(nWidth, nHeight))
        return;
    m_nRouteWidth = nWidth;
    m_nRouteHeight = nHeight;
    if (!bKeepShown) {
        ShowRoute({});
        if (m_nInputKind == INPUT_INVALID)
            return;
        m_strRouteSummary = kReadingRouteText;
    }
    // A plan shown is drawn again, not read again: only the size changed.
    std::shared_ptr<const CFlightPlan> pPlan = bKeepShown ? m_pRoutePlan : nullptr;

    // Workers that have finished need no waiting for.
    std::erase_if(m_routeReads, [](const std::future<void>& read) {
        return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // The worker touches neither the dialog nor its members: it reads
    // copies and posts the picture, which the window's thread shows if it
    // is still for the latest read. A read stopped (by a newer one, or as
    // the window goes) posts nothing.
    m_pStopRead = std::make_shared<std::atomic<bool>>(false);
    const auto read = [pHost = &Host(), pDlg = this, pRouteRead = std::weak_ptr<unsigned>(m_pRouteRead), nRead,
                       nKind = m_nInputKind, strInputFile = m_strInputFile, navData = m_navData, pPlan, nWidth,
                       nHeight, pStop = m_pStopRead] {
        CRouteRead routeRead = pPlan ? DrawPlanPicture(pPlan, nWidth, nHeight)
                                     : ReadRoutePicture(nKind, strInputFile, navData, nWidth, nHeight, *pStop);
        if (*pStop)
            return;
        pHost->PostTask([pDlg, pRouteRead, nRead, routeRead = std::move(routeRead)]() mutable {
            const std::shared_ptr<unsigned> pLatest = pRouteRead.lock();
            if (!pLatest || *pLatest != nRead)
                return;
            pDlg->ShowRoute(std::move(routeRead));
            pDlg->UpdateData(false);
        });
    };
    try {
        m_routeReads.push_back(std::async(std::launch::async, read));
    } catch (const std::system_error&) {
        read();  // no thread to be had: read here, the picture comes the same way
    }
}

void CRoutemillDlg::OnSize(int nClientWidth, int nClientHeight)
{
    m_nClientWidth = nClientWidth;
    m_nClientHeight = nClientHeight;

    // Only a route shown, or on its way, is drawn again.
    int nWidth = 0, nHeight = 0;
    if ((!m_pRoutePlan && m_strRouteSummary != kReadingRouteText) || !GetRoutePictureSize(nWidth, nHeight)
        || (nWidth == m_nRouteWidth && nHeight == m_nRouteHeight))
        return;
    DrawInputRoute(true);
    UpdateData(false);
}

void CRoutemillDlg::DrawPlanRoute(std::shared_ptr<const CFlightPlan> pPlan, const std::string& strWarning)
{
    ++*m_pRouteRead;
    StopRouteRead();
    int nWidth = 0, nHeight = 0;
    if (!GetRoutePictureSize(nWidth, nHeight))
        return;
    m_nRouteWidth = nWidth;
    m_nRouteHeight = nHeight;
    CRouteRead read = pPlan ? DrawPlanPicture(std::move(pPlan), nWidth, nHeight) : CRouteRead{};
    read.strWarning = strWarning;
    ShowRoute(std::move(read));
}

void CRoutemillDlg::ShowRoute(CRouteRead read)
{
    // The same plan drawn at another size keeps the row chosen in the list.
    const bool bSamePlan = read.pPlan && read.pPlan == m_pRoutePlan;
    m_pRoutePicture = std::move(read.pPicture);
    m_pRoutePlan = m_pRoutePicture ? std::move(read.pPlan) : nullptr;
    if (m_pRoutePicture) {
        m_strRouteSummary = GroupWaypointCount(m_pRoutePicture->measure.strSummary, UserLocale());
        m_strRouteFindings = FindingLines(read.strWarning, m_pRoutePicture->measure);
    } else if (!read.strReason.empty()) {
        m_strRouteSummary = kUnreadableRouteText;
        m_strRouteFindings = read.strReason;
    } else {
        m_strRouteSummary.clear();
        m_strRouteFindings.clear();
    }
    Host().SetRoutePicture(IDC_ROUTE_PICTURE, m_pRoutePicture.get());
    if (!bSamePlan) {
        m_waypointRows = m_pRoutePicture ? std::move(read.rows) : std::vector<CWaypointRow>();
        m_nMarkedWaypoint = -1;
        Host().SetWaypointRows(IDC_WAYPOINT_LIST, m_waypointRows);
        Host().SetRouteMark(IDC_ROUTE_PICTURE, m_nMarkedWaypoint);
    }
}

void CRoutemillDlg::OnItemSelected(int nID, int nRow)
{
    if (nID != IDC_WAYPOINT_LIST)
        return;
    m_nMarkedWaypoint = nRow >= 0 && static_cast<std::size_t>(nRow) < m_waypointRows.size() ? nRow : -1;
    Host().SetRouteMark(IDC_ROUTE_PICTURE, m_nMarkedWaypoint);
}

void CRoutemillDlg::DescribeNavDataInUse()
{
    std::string strSources;
    for (const std::string& strLine : DescribeNavData(m_navData))
        strSources += (strSources.empty() ? "" : "; ") + strLine;
    m_strNavData = "Navigation data: " + (strSources.empty() ? std::string("none found") : strSources);
}

void CRoutemillDlg::OnBnClickedNavData()
{
    // Opens where the data in use lies.
    const std::string strFolder = m_navData.paths.empty() ? std::string()
                                                          : TextOf(PathOf(m_navData.paths.front()).parent_path());
    const CFileChoice choice{
        .bOpenFileDialog = true,
        .strTitle = "Navigation Data: a Folder or a File",
        .filters = {{"Navigation data (*.sqlite *.dat *.gz)", "*.sqlite;*.dat;*.gz"}, {"All Files (*.*)", "*.*"}},
        .strDefaultExt = "",
        .bOverwritePrompt = false,
        .strInitialFolder = IsFolder(strFolder) ? strFolder : std::string(),
        .strFileName = "",
        .bFolderToo = true,
    };
    std::string strPath;
    if (!Host().ChooseFile(choice, strPath))
        return;

    std::erase(m_navData.paths, strPath);
    m_navData.paths.insert(m_navData.paths.begin(), strPath);
    Host().WriteProfileString(kNavigationData, kNavDataPath, strPath);
    DescribeNavDataInUse();
    // The input's points may be placed otherwise now.
    if (!m_strInputFile.empty())
        DrawInputRoute();
    UpdateData(false);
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

void CRoutemillDlg::StopRouteRead()
{
    if (m_pStopRead)
        *m_pStopRead = true;
}

void CRoutemillDlg::JoinRouteReads()
{
    ++*m_pRouteRead;
    StopRouteRead();
    m_routeReads.clear();  // each waits for its worker, stopped where it was
}

void CRoutemillDlg::DetectInput()
{
    m_nInputKind = DetectInputKind(m_strInputFile);
    UpdateInputStatus();
    m_strInputReason = m_nInputKind == INPUT_INVALID
                           ? RefusalReason(m_strInputFile, DescribeRefusedInput(m_strInputFile))
                           : std::string();
}

void CRoutemillDlg::ClearResult()
{
    m_strResult.clear();
    m_strResultReason.clear();
    if (!m_strWrittenFile.empty()) {
        m_strWrittenFile.clear();
        Host().EnableControl(IDC_SHOW_FOLDER, false);
    }
}

void CRoutemillDlg::OnBnClickedShowFolder()
{
    if (!m_strWrittenFile.empty() && !Host().ShowInFolder(m_strWrittenFile))
        m_strResultReason = "No file manager could be opened on " + TextOf(PathOf(m_strWrittenFile).parent_path());
    UpdateData(false);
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
    m_bOutputWritten = false;
    ClearResult();
    UpdateData(false);
}

void CRoutemillDlg::OnBnClickedConvert()
{
    // Both paths are needed. Without an input the result line says so and
    // nothing is written.
    if (m_strInputFile.empty()) {
        ClearResult();
        m_strResult = kNoInputText;
        UpdateData(false);
        return;
    }

    // The input opened once: its kind, its status lines and the plan, or why it is refused.
    auto pPlan = std::make_shared<CFlightPlan>();
    CFlightPlan& plan = *pPlan;
    std::string strReason;
    std::string strWarning;
    ConvertResult result = CONVERT_READ_ERROR;
    const bool bRead = ReadInputPlan(m_strInputFile, m_nInputKind, plan, &strReason, &strWarning, &m_navData);
    UpdateInputStatus();
    if (!bRead)
        strReason = RefusalReason(m_strInputFile, strReason);
    m_strInputReason = m_nInputKind == INPUT_INVALID ? strReason : std::string();
    // The picture shows what is converted: the file may have changed since it was chosen.
    // Its lines go with it, before any question is asked over them; why it
    // cannot be read is on the result line.
    DrawPlanRoute(bRead ? pPlan : nullptr, strWarning);
    UpdateData(false);
    // Without an output the Save dialog asks for one, the input's name
    // proposed, once the input is known to be convertible (a refused one
    // says why at once); cancelled, the result line says what is missing.
    if (bRead && m_strOutputFile.empty()) {
        OnBnClickedOutputFile();
        if (m_strOutputFile.empty()) {
            ClearResult();
            m_strResult = kNoOutputText;
            UpdateData(false);
            return;
        }
    }
    if (bRead) {
        if (IsStaleOutput() && !Host().ConfirmOverwrite(kOutputTitle, m_strOutputFile, ReplaceQuestion())) {
            UpdateData(false);  // the status line, should the kind have changed
            return;
        }
        result = WriteOutputPlan(plan, m_strOutputFile, &strReason) ? CONVERT_SUCCESS : CONVERT_WRITE_ERROR;
    }

    ClearResult();
    m_strResult = ConvertResultText(result);
    m_strResultReason = result != CONVERT_SUCCESS ? strReason
                        : strWarning.empty()      ? WrittenText(plan, m_strOutputFile)
                                                  : WrittenText(plan, m_strOutputFile) + "\n" + WarningLines(strWarning);
    if (result == CONVERT_SUCCESS) {
        m_strWrittenFile = m_strOutputFile;
        Host().EnableControl(IDC_SHOW_FOLDER, true);
        m_strOutputSource = m_strInputFile;
        m_bOutputWritten = true;
        RememberFolder(kSaveFolder, m_strOutputFile);
    }
    UpdateData(false);
}

bool CRoutemillDlg::IsStaleOutput() const
{
    return !m_strOutputSource.empty() && m_strOutputSource != m_strInputFile && Exists(m_strOutputFile);
}

std::string CRoutemillDlg::ReplaceQuestion() const
{
    const auto name = [](const std::string& strPath) { return TextOf(PathOf(strPath).filename()); };
    return name(m_strOutputFile) + (m_bOutputWritten ? " holds the route converted from " : " was chosen for ")
           + name(m_strOutputSource) + ". Replace it with the route of " + name(m_strInputFile) + "?";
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

std::string GroupWaypointCount(const std::string& strSummary, const std::locale& locale)
{
    // "DEP → DEST · N waypoints · …": the digits after the first " · ".
    const std::string kSeparator = " \xC2\xB7 ";
    const std::size_t nStart = strSummary.find(kSeparator);
    if (nStart == std::string::npos)
        return strSummary;
    const std::size_t nDigits = nStart + kSeparator.size();
    std::size_t nEnd = nDigits;
    while (nEnd < strSummary.size() && strSummary[nEnd] >= '0' && strSummary[nEnd] <= '9')
        ++nEnd;
    if (nEnd == nDigits)
        return strSummary;
    const auto& punctuation = std::use_facet<std::numpunct<char>>(locale);
    const std::string grouping = punctuation.grouping();
    const char chSeparator = punctuation.thousands_sep();
    std::string digits = strSummary.substr(nDigits, nEnd - nDigits);
    // From the right: each group as wide as grouping says, its last width repeating.
    std::string grouped;
    std::size_t nGroup = 0;
    int nLeft = grouping.empty() || grouping[0] <= 0 ? -1 : grouping[0];
    for (std::size_t i = digits.size(); i-- > 0;) {
        grouped.insert(grouped.begin(), digits[i]);
        if (nLeft > 0 && --nLeft == 0 && i > 0) {
            grouped.insert(grouped.begin(), chSeparator);
            if (nGroup + 1 < grouping.size())
                ++nGroup;
            nLeft = grouping[nGroup] <= 0 ? -1 : grouping[nGroup];
        }
    }
    return strSummary.substr(0, nDigits) + grouped + strSummary.substr(nEnd);
}

