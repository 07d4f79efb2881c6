#include "readers/InputFile.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <ios>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "model/WindowsErrorText.h"
#endif
#include "readers/Reason.h"

namespace {

#ifndef _WIN32
// Reads a file descriptor in blocks, and closes it. A read error sets the
// stream's bad state (the stream catches what underflow throws), errno kept.
class CDescriptorBuffer : public std::streambuf {
public:
    explicit CDescriptorBuffer(int fd) : m_fd(fd), m_buffer(kReadBlock) {}
    ~CDescriptorBuffer() override { ::close(m_fd); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        ssize_t nRead;
        do {
            nRead = ::read(m_fd, m_buffer.data(), m_buffer.size());
        } while (nRead < 0 && errno == EINTR);
        if (nRead < 0)
            throw std::system_error(errno, std::generic_category());
        if (nRead == 0)
            return traits_type::eof();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + nRead);
        return traits_type::to_int_type(*gptr());
    }

private:
    int m_fd;
    std::vector<char> m_buffer;
};
#endif

}  // namespace

CInputFile::CInputFile() = default;
CInputFile::~CInputFile() = default;

std::istream& CInputFile::Stream()
{
#ifdef _WIN32
    return m_file;
#else
    return m_stream;
#endif
}

#ifdef _WIN32
bool CInputFile::Open(const std::string& path, std::string* pstrReason)
{
    // Looked at through Windows itself first, so that a reason is in its
    // words ("The system cannot find the file specified"), not the C
    // library's. A folder would open as an empty file; a named pipe would
    // wait for a writer that may never come.
    const HANDLE handle = ::CreateFileW(Widen(path, CP_ACP).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return FailWithReason(pstrReason, WindowsErrorText(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION info {};
    const bool bFolder =
        ::GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    const DWORD nType = ::GetFileType(handle);
    ::CloseHandle(handle);
    if (bFolder)
        return FailWithReason(pstrReason, "is a folder");
    if (nType == FILE_TYPE_PIPE)
        return FailWithReason(pstrReason, "is a named pipe, not a file");
    ::SetLastError(0);
    m_file.open(path, std::ios::in | std::ios::binary);
    if (m_file.is_open())
        return true;
    const DWORD nError = ::GetLastError();
    return FailWithReason(pstrReason, nError != 0 ? WindowsErrorText(nError) : "cannot be opened");
}
#else
bool CInputFile::Open(const std::string& path, std::string* pstrReason)
{
    // Opened without waiting, and then looked at: whatever the path named
    // before, only what was opened counts. A named pipe would otherwise
    // wait for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FailWithReason(pstrReason, SystemErrorText(errno));
    struct stat st;
    const char* pszRefusal = nullptr;
    int nError = 0;
    if (::fstat(fd, &st) != 0)
        nError = errno;
    else if (S_ISDIR(st.st_mode))
        nError = EISDIR;
    else if (S_ISFIFO(st.st_mode))
        pszRefusal = "is a named pipe, not a file";
    else if (!S_ISREG(st.st_mode))
        pszRefusal = "is not a regular file";
    else if (const int nFlags = ::fcntl(fd, F_GETFL); nFlags < 0 || ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) != 0)
        nError = errno;
    if (nError != 0 || pszRefusal) {
        ::close(fd);
        return FailWithReason(pstrReason, pszRefusal ? pszRefusal : SystemErrorText(nError));
    }
    m_pBuffer = std::make_unique<CDescriptorBuffer>(fd);
    m_stream.rdbuf(m_pBuffer.get());
    m_stream.clear();
    return true;
}
#endif

bool AppendRemainingBytes(std::istream& stream, std::string& bytes, std::string* pstrReason)
{
    std::vector<char> block(kReadBlock);
    errno = 0;
    while (stream.read(block.data(), static_cast<std::streamsize>(block.size())), stream.gcount() > 0)
        bytes.append(block.data(), static_cast<std::size_t>(stream.gcount()));
    return !stream.bad() || FailWithReason(pstrReason, ReadErrorReason(errno));
}

std::string ReadErrorReason(int nError)
{
    return nError != 0 ? "read error: " + SystemErrorText(nError) : "read error";
}
