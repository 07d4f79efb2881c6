/*
 * Copies a file's bytes aside and writes them back on request. Keep chooses the store from the
 * size it is told, either the string or a delete-on-close temporary file, and m_aside being open
 * or not then tells both methods which one is in use. Keep must have succeeded before Restore is
 * called, since Restore trusts the store and m_nSize to hold the whole content.
 */
#include "writer/win32/EarlierContent.h"

#include "model/WideText.h"
#include "writer/win32/WindowsCalls.h"

namespace {

// Kept in memory up to this size.
constexpr ULONGLONG kMemoryLimit = 32 * 1024 * 1024;
constexpr DWORD kChunk = 64 * 1024;

}  // namespace

CEarlierContent::~CEarlierContent()
{
    if (m_aside != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_aside);
}

bool CEarlierContent::Keep(HANDLE file, ULONGLONG nSize, std::string& strError)
{
    // Exactly 33,554,432 bytes still go to memory; one byte more goes to the temporary file.
    if (nSize > kMemoryLimit) {
        wchar_t szFolder[MAX_PATH + 1];
        wchar_t szName[MAX_PATH + 1];
        if (!::GetTempPathW(MAX_PATH + 1, szFolder) || !::GetTempFileNameW(szFolder, L"rtm", 0, szName)) {
            strError = FailureText("cannot keep the earlier content aside", ::GetLastError());
            return false;
        }
        // GetTempFileNameW has already made an empty file of this name, so CREATE_ALWAYS opens
        // over it. Share mode 0 keeps others from opening it.
        m_aside = WindowsCalls().pfnCreateFile(szName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (m_aside == INVALID_HANDLE_VALUE) {
            // Taken before DeleteFileW, which can overwrite the last error. The delete is needed
            // because no handle exists to remove the empty file on closing.
            const DWORD nError = ::GetLastError();
            ::DeleteFileW(szName);
            strError = FailureText("cannot keep the earlier content in " + Narrow(szFolder, CP_ACP), nError);
            return false;
        }
    } else {
        m_strContent.reserve(static_cast<std::size_t>(nSize));
    }
    std::string chunk(kChunk, '\0');
    m_nSize = 0;
    for (;;) {
        DWORD nRead = 0;
        if (!WindowsCalls().pfnReadFile(file, chunk.data(), kChunk, &nRead, nullptr)) {
            strError = FailureText("cannot read the earlier content", ::GetLastError());
            return false;
        }
        // A successful read of 0 bytes is the end of the file, so the loop goes by what is there
        // and not by nSize.
        if (nRead == 0)
            break;
        if (m_aside != INVALID_HANDLE_VALUE) {
            if (!WriteAll(m_aside, chunk.data(), nRead)) {
                strError = FailureText("cannot keep the earlier content aside", ::GetLastError());
                return false;
            }
        } else {
            m_strContent.append(chunk.data(), nRead);
        }
        m_nSize += nRead;
    }
    if (!SeekTo(file, 0)) {
        strError = FailureText("cannot read the earlier content", ::GetLastError());
        return false;
    }
    return true;
}

DWORD CEarlierContent::Restore(HANDLE file)
{
    if (!SeekTo(file, 0))
        return ::GetLastError();
    if (m_aside == INVALID_HANDLE_VALUE) {
        if (!WriteAll(file, m_strContent.data(), m_strContent.size()))
            return ::GetLastError();
    } else {
        if (!SeekTo(m_aside, 0))
            return ::GetLastError();
        std::string chunk(kChunk, '\0');
        // Counts up to the bytes Keep stored; a temporary file that ends sooner is an error, not a
        // shorter restore.
        for (ULONGLONG nDone = 0; nDone < m_nSize;) {
            DWORD nRead = 0;
            if (!WindowsCalls().pfnReadFile(m_aside, chunk.data(), kChunk, &nRead, nullptr))
                return ::GetLastError();
            if (nRead == 0)
                return ERROR_HANDLE_EOF;
            if (!WriteAll(file, chunk.data(), nRead))
                return ::GetLastError();
            nDone += nRead;
        }
    }
    // The file pointer now stands just after the earlier content, and SetEndOfFile cuts there. If
    // 10 bytes were kept and the rewrite had reached 25, the last 15 go.
    if (!WindowsCalls().pfnSetEndOfFile(file) || !WindowsCalls().pfnFlushFileBuffers(file))
        return ::GetLastError();
    return 0;
}
