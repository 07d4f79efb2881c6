// The Win32 host's file dialogs: the common item dialogs (COM) for choosing
// an input or an output, and the question before a file is replaced.

#include "app/win32/Win32DialogHost.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <iterator>

namespace {

bool IsFolder(const std::wstring& path)
{
    const DWORD nAttributes = GetFileAttributesW(path.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Owns one reference to a COM object.
template <class T>
class CComRef {
public:
    CComRef() = default;
    ~CComRef()
    {
        if (m_p)
            m_p->Release();
    }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;

    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    T** operator&() { return &m_p; }

private:
    T* m_p = nullptr;
};

// Lets the file dialog open in folder, when it is one.
void SetDialogFolder(IFileDialog& dialog, const std::wstring& folder)
{
    if (folder.empty() || !IsFolder(folder))
        return;
    CComRef<IShellItem> item;
    if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&item))))
        dialog.SetFolder(item.Get());
}

// The common item dialog takes either files or folders: where both may be
// chosen, a question first, titled strTitle. 1 for a folder, 2 for a file,
// 0 when cancelled; 2 where the question cannot be asked.
constexpr int kChooseFolder = 1001;
constexpr int kChooseFile = 1002;

int AskFolderOrFile(HWND hOwner, const std::string& strTitle)
{
    const std::wstring title = Widen(strTitle);
    const TASKDIALOG_BUTTON buttons[] = {
        {kChooseFolder, L"A &folder\nEverything in it that can be read"},
        {kChooseFile, L"A f&ile"},
    };
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = hOwner;
    config.dwFlags = TDF_USE_COMMAND_LINKS | TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainInstruction = L"Choose a folder or a file?";
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.pButtons = buttons;
    config.nDefaultButton = kChooseFolder;
    int nButton = 0;
    if (FAILED(TaskDialogIndirect(&config, &nButton, nullptr, nullptr)))
        return 2;
    return nButton == kChooseFolder ? 1 : nButton == kChooseFile ? 2 : 0;
}

}  // namespace

std::string CWin32DialogHost::FilterLabel(const CFileFilter& filter)
{
    const size_t nOpen = filter.strName.find('(');
    if (nOpen == std::string::npos)
        return filter.strName;
    std::string strPatterns = filter.strPatterns;
    for (char& c : strPatterns) {
        if (c == ';')
            c = ' ';
    }
    return filter.strName.substr(0, nOpen + 1) + strPatterns + ")";
}

bool CWin32DialogHost::ChooseFile(const CFileChoice& choice, std::string& strPath)
{
    bool bFolder = choice.bOpenFileDialog && choice.bFolderOnly;
    if (choice.bOpenFileDialog && choice.bFolderToo && !bFolder) {
        const int nWhat = AskFolderOrFile(m_hWnd, choice.strTitle);
        SetForegroundWindow(m_hWnd);
        if (!nWhat)
            return false;
        bFolder = nWhat == 1;
    }

    CComRef<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(choice.bOpenFileDialog ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(&dialog))))
        return false;

    FILEOPENDIALOGOPTIONS nOptions = 0;
    dialog->GetOptions(&nOptions);
    nOptions |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    if (bFolder)
        nOptions |= FOS_PICKFOLDERS;
    else if (choice.bOpenFileDialog)
        nOptions |= FOS_FILEMUSTEXIST;
    else if (choice.bOverwritePrompt)
        nOptions |= FOS_OVERWRITEPROMPT;
    else
        nOptions &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
    dialog->SetOptions(nOptions);

    dialog->SetTitle(Widen(choice.strTitle).c_str());
    // Windows takes ";" between patterns, matches them without regard to
    // case, and "*.*" takes every file, also one without an extension.
    std::vector<std::wstring> filterTexts;
    for (const CFileFilter& filter : choice.filters) {
        filterTexts.push_back(Widen(FilterLabel(filter)));
        filterTexts.push_back(Widen(filter.strPatterns));
    }
    std::vector<COMDLG_FILTERSPEC> filters;
    for (size_t i = 0; i + 1 < filterTexts.size(); i += 2)
        filters.push_back({filterTexts[i].c_str(), filterTexts[i + 1].c_str()});
    if (!filters.empty() && !bFolder) {
        dialog->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
        dialog->SetFileTypeIndex(1);
    }
    std::wstring defaultExt = Widen(choice.strDefaultExt);
    if (!defaultExt.empty() && defaultExt.front() == L'.')
        defaultExt.erase(0, 1);
    if (!defaultExt.empty() && !bFolder)
        dialog->SetDefaultExtension(defaultExt.c_str());
    SetDialogFolder(*dialog.Get(), Widen(choice.strInitialFolder));
    if (!choice.strFileName.empty())
        dialog->SetFileName(Widen(choice.strFileName).c_str());

    const HRESULT hShown = dialog->Show(m_hWnd);
    SetForegroundWindow(m_hWnd);  // the dialog keeps the focus, whatever the shell did
    if (FAILED(hShown))
        return false;  // cancelled
    CComRef<IShellItem> result;
    if (FAILED(dialog->GetResult(&result)))
        return false;
    PWSTR pszPath = nullptr;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &pszPath)) || !pszPath)
        return false;
    const std::wstring path = pszPath;
    CoTaskMemFree(pszPath);
    if (path.empty())
        return false;
    strPath = Narrow(path);
    return true;
}

bool CWin32DialogHost::ConfirmOverwrite(const std::string& strTitle, const std::string& strPath,
                                        const std::string& strQuestion)
{
    // The question asked, else the words of the save dialog's own; No is the default.
    const std::wstring name = std::filesystem::path(Widen(strPath)).filename().native();
    const std::wstring text =
        !strQuestion.empty() ? Widen(strQuestion) : name + L" already exists.\nDo you want to replace it?";
    const bool bYes =
        MessageBoxW(m_hWnd, text.c_str(), Widen(strTitle).c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    SetForegroundWindow(m_hWnd);
    return bYes;
}

bool CWin32DialogHost::ShowInFolder(const std::string& strPath)
{
    // Explorer on the folder, the file selected.
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHParseDisplayName(Widen(strPath).c_str(), nullptr, &pidl, 0, nullptr)) || !pidl)
        return false;
    const HRESULT hShown = SHOpenFolderAndSelectItems(pidl, 0, nullptr, 0);
    CoTaskMemFree(pidl);
    return SUCCEEDED(hShown);
}
