#include "app/RoutemillDlg.h"

#include <filesystem>

#include "convert/ConvertPlan.h"
#include "readers/DetectInputKind.h"
#include "res/resource.h"

CRoutemillDlg::CRoutemillDlg()
    : CDialog(IDD_ROUTEMILL_DIALOG), m_hIcon(IDR_MAINFRAME), m_nInputKind(INPUT_NONE)
{
}

void CRoutemillDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INPUT_PATH, m_strInputFile);
    DDX_Text(pDX, IDC_OUTPUT_PATH, m_strOutputFile);
    DDX_Text(pDX, IDC_INPUT_STATUS, m_strInputStatus);
    DDX_Text(pDX, IDC_RESULT, m_strResult);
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
    const CFileChoice choice{
        .bOpenFileDialog = true,
        .strTitle = "FS9, FSX or X-Plane Flight Plan File",
        .strFilterName = "All Files (*.*)",
        .strFilterPattern = "*.*",
        .strDefaultExt = "",
        .bOverwritePrompt = false,
        .strInitialFolder = "",
    };
    std::string strPath;
    if (!Host().ChooseFile(choice, strPath))
        return;

    SetInputFile(strPath);
}

void CRoutemillDlg::OnDropFiles(const std::string& strPath)
{
    SetInputFile(strPath);
}

void CRoutemillDlg::SetInputFile(const std::string& strPath)
{
    m_strInputFile = strPath;
    m_nInputKind = DetectInputKind(m_strInputFile);
    UpdateInputStatus();
    m_strResult.clear();
    UpdateData(false);
}

namespace {

// The folder of a UTF-8 path (char8_t tells the library the encoding; on
// Windows it takes a char string for another code page).
std::string ParentFolder(const std::string& strPath)
{
    const std::filesystem::path path(std::u8string(strPath.begin(), strPath.end()));
    const std::u8string u8Folder = path.parent_path().u8string();
    return std::string(u8Folder.begin(), u8Folder.end());
}

}  // namespace

void CRoutemillDlg::OnBnClickedOutputFile()
{
    const CFileChoice choice{
        .bOpenFileDialog = false,
        .strTitle = "Vantrel Output File",
        .strFilterName = "FP Files (*.FP)",
        .strFilterPattern = "*.FP",
        .strDefaultExt = ".FP",
        .bOverwritePrompt = true,
        // Where the output usually goes, until a folder has been used.
        .strInitialFolder = ParentFolder(m_strInputFile),
    };
    std::string strPath;
    if (!Host().ChooseFile(choice, strPath))
        return;

    m_strOutputFile = strPath;
    m_strResult.clear();
    UpdateData(false);
}

void CRoutemillDlg::OnBnClickedConvert()
{
    // Both paths are needed; without them nothing is read or written.
    if (m_strInputFile.empty() || m_strOutputFile.empty())
        m_strResult.clear();
    else
        m_strResult = ConvertResultText(ConvertFlightPlan(m_nInputKind, m_strInputFile, m_strOutputFile));

    UpdateData(false);
}
