/*
 * Gives dialogs their default behaviour between a host and a derived class. UpdateData carries
 * text both ways through DoDataExchange, and OnCommand turns button ids into handler calls. Both
 * exchange and closing go through the attached host, so AttachHost has to come first.
 */
#include "app/Dialog.h"

#include <filesystem>
#include <system_error>

#include "res/resource.h"
#include "text/PathText.h"

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value)
{
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_host.GetControlText(nIDC);
    else
        pDX->m_host.SetControlText(nIDC, value);
}

void CDialog::AttachHost(IDialogHost* pHost)
{
    // OnDestroy runs before the pointer is cleared, as overrides may still use Host(), for
    // instance to save settings.
    if (m_pHost && !pHost)
        OnDestroy();
    m_pHost = pHost;
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

bool CDialog::OnCommand(int nID)
{
    // Searched before the defaults, so a row for IDOK or IDCANCEL replaces OnOK or OnCancel.
    for (const CCommandEntry& entry : GetCommandMap()) {
        if (entry.nID == nID) {
            (this->*entry.pfnHandler)();
            return true;
        }
    }

    // Buttons without a handler of their own.
    if (nID == IDOK) {
        OnOK();
        return true;
    }
    if (nID == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::OnDropFiles(const std::string&)
{
}

void CDialog::OnDropPaths(const std::vector<std::string>& paths)
{
    // With an error code is_directory does not throw; a path that cannot be examined counts as a
    // file.
    std::error_code error;
    if (paths.size() == 1 && !std::filesystem::is_directory(PathOf(paths.front()), error))
        OnDropFiles(paths.front());
}

void CDialog::OnProgressCancelled()
{
}

void CDialog::OnSize(int, int)
{
}

void CDialog::OnItemSelected(int, int)
{
}

void CDialog::OnOK()
{
    UpdateData(true);
    m_pHost->EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    m_pHost->EndDialog(IDCANCEL);
}

void CDialog::OnDestroy()
{
}

void CDialog::UpdateData(bool bSaveAndValidate)
{
    CDataExchange dx(*m_pHost, bSaveAndValidate);
    DoDataExchange(&dx);
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

std::span<const CCommandEntry> CDialog::GetCommandMap() const
{
    return {};
}
