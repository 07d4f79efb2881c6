#include "savefile/win32/TempFile.h"

#include <mutex>
#include <random>

#include "savefile/win32/Interruptions.h"
#include "savefile/win32/WindowsCalls.h"
#include "text/WideText.h"

namespace {

std::wstring RandomSuffix()
{
    static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::wstring suffix;
    for (int i = 0; i < 10; ++i)
        suffix += kAlphabet[device() % (std::size(kAlphabet) - 1)];
    return suffix;
}

}  // namespace

std::wstring LongPathForm(const std::wstring& path)
{
    if (path.size() < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0)
        return path;
    if (path.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

CTempFile::~CTempFile()
{
    std::string strIgnored;
    Remove(strIgnored);
}

bool CTempFile::Create(const std::wstring& folder, DWORD& nError)
{
    for (int nTry = 0; nTry < 100; ++nTry) {
        m_strPath = LongPathForm(folder + L"\\.routemill-" + RandomSuffix());
        // Under the lock until the handler knows the file is ours to remove.
        std::lock_guard<std::mutex> lock(CInterruptions::Lock());
        // FILE_SHARE_DELETE: the console handler may remove it while open.
        m_handle = WindowsCalls().pfnCreateFile(m_strPath.c_str(), GENERIC_WRITE | READ_CONTROL, FILE_SHARE_DELETE,
                                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE) {
            CInterruptions::Arm(m_strPath);
            return true;
        }
        nError = ::GetLastError();
        if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS)
            break;
    }
    m_strPath.clear();
    return false;
}

DWORD CTempFile::Close()
{
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    return handle != INVALID_HANDLE_VALUE && !::CloseHandle(handle) ? ::GetLastError() : 0;
}

void CTempFile::Keep()
{
    CInterruptions::Disarm();
    m_strPath.clear();
}

bool CTempFile::Remove(std::string& strError)
{
    std::lock_guard<std::mutex> lock(CInterruptions::Lock());
    Close();
    if (m_strPath.empty())
        return true;
    CInterruptions::Disarm();
    const std::wstring path = std::move(m_strPath);
    m_strPath.clear();
    if (!WindowsCalls().pfnDeleteFile(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        strError = FailureText("could not remove the temporary file " + Narrow(path, CP_ACP), ::GetLastError());
        return false;
    }
    return true;
}
