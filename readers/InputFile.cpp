#include "readers/InputFile.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <ios>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <filesystem>

#include "text/WindowsErrorText.h"
#include "text/WindowsFileName.h"
#endif
#include "readers/Reason.h"

namespace {

#ifndef _WIN32
// Reads a file descriptor in blocks, and closes it; a read of a block or more
// goes straight to the caller's memory. A read error sets the stream's bad
// state (the stream catches what underflow throws), errno kept. nSize, the
// file's size when opened, tells in_avail how much is left. It can be
// positioned (seekg), so that a file's start, once looked at, is read again
// from the same descriptor: within the block it holds, without a call to the
// system.
class CDescriptorBuffer : public std::streambuf {
public:
    CDescriptorBuffer(int fd, off_t nSize) : m_fd(fd), m_nSize(nSize), m_nLeft(nSize), m_buffer(kReadBlock) {}
    ~CDescriptorBuffer() override { ::close(m_fd); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        m_nBlockStart += egptr() - eback();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        const ssize_t nRead = ReadSome(m_buffer.data(), m_buffer.size());
        if (nRead == 0)
            return traits_type::eof();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + nRead);
        return traits_type::to_int_type(*gptr());
    }

    std::streamsize xsgetn(char* pTo, std::streamsize nCount) override
    {
        const std::streamsize nBuffered = std::min<std::streamsize>(nCount, egptr() - gptr());
        std::copy(gptr(), gptr() + nBuffered, pTo);
        gbump(static_cast<int>(nBuffered));
        std::streamsize nDone = nBuffered;
        if (nCount - nDone < static_cast<std::streamsize>(m_buffer.size()))
            return nDone + std::streambuf::xsgetn(pTo + nDone, nCount - nDone);
        // The block held is used up: what is read next starts after it.
        m_nBlockStart += egptr() - eback();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        while (nDone < nCount) {
            const ssize_t nRead = ReadSome(pTo + nDone, static_cast<std::size_t>(nCount - nDone));
            if (nRead == 0)
                break;
            nDone += nRead;
            m_nBlockStart += nRead;
        }
        return nDone;
    }

    std::streamsize showmanyc() override { return m_nLeft > 0 ? static_cast<std::streamsize>(m_nLeft) : 0; }

    pos_type seekoff(off_type nOffset, std::ios_base::seekdir nDir, std::ios_base::openmode nMode) override
    {
        if (nDir == std::ios_base::cur)
            return seekpos(m_nBlockStart + (gptr() - eback()) + nOffset, nMode);
        if (nDir == std::ios_base::beg)
            return seekpos(nOffset, nMode);
        return pos_type(off_type(-1));
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode nMode) override
    {
        const off_type nPosition = position;
        if (!(nMode & std::ios_base::in) || nPosition < 0)
            return pos_type(off_type(-1));
        if (nPosition >= m_nBlockStart && nPosition <= m_nBlockStart + (egptr() - eback())) {
            setg(eback(), eback() + (nPosition - m_nBlockStart), egptr());
            return position;
        }
        if (::lseek(m_fd, static_cast<off_t>(nPosition), SEEK_SET) < 0)
            return pos_type(off_type(-1));
        m_nBlockStart = nPosition;
        m_nLeft = m_nSize - static_cast<off_t>(nPosition);
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        return position;
    }

private:
    ssize_t ReadSome(char* pTo, std::size_t nCount)
    {
        ssize_t nRead;
        do {
            nRead = ::read(m_fd, pTo, nCount);
        } while (nRead < 0 && errno == EINTR);
        if (nRead < 0)
            throw std::system_error(errno, std::generic_category());
        m_nLeft -= nRead;
        return nRead;
    }

    int m_fd;
    off_t m_nSize;  // when opened
    off_t m_nLeft;
    std::vector<char> m_buffer;
    off_type m_nBlockStart = 0;  // the file offset of the block held (eback)
};
#endif

// Another stream's buffer read a block at a time, each only while the flag
// is down.
class CStoppableBuffer : public std::streambuf {
public:
    CStoppableBuffer(std::streambuf& source, const std::atomic<bool>& bStop)
        : m_source(source), m_bStop(bStop), m_buffer(kReadBlock)
    {
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_bStop.load(std::memory_order_relaxed)) {
            errno = ECANCELED;
            throw std::system_error(ECANCELED, std::generic_category());
        }
        const std::streamsize nRead = m_source.sgetn(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + std::max<std::streamsize>(nRead, 0));
        return nRead > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

    std::streamsize showmanyc() override { return std::max<std::streamsize>(m_source.in_avail(), 0); }

    pos_type seekoff(off_type nOffset, std::ios_base::seekdir nDir, std::ios_base::openmode nMode) override
    {
        if (nDir == std::ios_base::cur)
            nOffset -= egptr() - gptr();  // held here, not yet taken
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        return m_source.pubseekoff(nOffset, nDir, nMode);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode nMode) override
    {
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        return m_source.pubseekpos(position, nMode);
    }

private:
    std::streambuf& m_source;
    const std::atomic<bool>& m_bStop;
    std::vector<char> m_buffer;
};

}  // namespace

CStoppableInput::CStoppableInput(std::istream& stream, const std::atomic<bool>& bStop)
{
    if (stream.rdbuf())
        m_pBuffer = std::make_unique<CStoppableBuffer>(*stream.rdbuf(), bStop);
    m_stream.rdbuf(m_pBuffer.get());
    m_stream.clear(m_pBuffer ? stream.rdstate() : std::ios::badbit);
}

CStoppableInput::~CStoppableInput() = default;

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
namespace {

// path in the "\\?\" form, which Windows takes as it is written: its folder
// made full, its last part kept ("x.pln." stays "x.pln."). path itself when
// its folder cannot be made full.
std::wstring VerbatimForm(const std::wstring& path)
{
    std::size_t nNameStart = path.find_last_of(L"\\/");
    nNameStart = nNameStart != std::wstring::npos ? nNameStart + 1 : (path.size() >= 2 && path[1] == L':' ? 2 : 0);
    const std::wstring folder = nNameStart > 0 ? path.substr(0, nNameStart) : std::wstring(L".");
    const DWORD nLength = ::GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
    std::wstring full(nLength, L'\0');
    if (nLength == 0 || ::GetFullPathNameW(folder.c_str(), nLength, full.data(), nullptr) + 1 != nLength)
        return path;
    full.resize(nLength - 1);
    if (full.empty() || (full.back() != L'\\' && full.back() != L'/'))
        full += L'\\';
    for (wchar_t& c : full)
        if (c == L'/')
            c = L'\\';
    const std::wstring prefix = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" : L"\\\\?\\";
    return prefix + full.substr(full.starts_with(L"\\\\") ? 2 : 0) + path.substr(nNameStart);
}

// Sharing errors: another program has the file open for a moment (an
// editor saving it, a virus scanner, a copy).
bool IsHeldError(DWORD nError)
{
    return nError == ERROR_SHARING_VIOLATION || nError == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool CInputFile::Open(const std::string& path, std::string* pstrReason)
{
    // A device would be read (a serial port waits for ever), and a name
    // that ends in a dot or a space would be shortened to another file's:
    // such a name, which a folder can hold ("dir" lists it), is opened as
    // it is written.
    std::wstring wide = Widen(path, CP_ACP);
    if (const std::string strDevice = WindowsDeviceName(wide); !strDevice.empty())
        return FailWithReason(pstrReason, "names the Windows device " + strDevice + ", not a file");
    if (EndsInDotOrSpace(wide))
        wide = VerbatimForm(wide);

    // Looked at through Windows itself first, so that a reason is in its
    // words ("The system cannot find the file specified"), not the C
    // library's. A folder would open as an empty file; a named pipe would
    // wait for a writer that may never come. A file another program holds
    // is tried again for two seconds, as outputs are.
    constexpr DWORD kHeldRetryMilliseconds = 2000;
    constexpr DWORD kRetryStep = 100;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (DWORD nWaited = 0;; nWaited += kRetryStep) {
        handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            break;
        const DWORD nError = ::GetLastError();
        if (!IsHeldError(nError) || nWaited >= kHeldRetryMilliseconds)
            return FailWithReason(pstrReason, WindowsErrorText(nError));
        ::Sleep(kRetryStep);
    }
    BY_HANDLE_FILE_INFORMATION info {};
    const bool bFolder =
        ::GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    const DWORD nType = ::GetFileType(handle);
    ::CloseHandle(handle);
    if (bFolder)
        return FailWithReason(pstrReason, "is a folder");
    if (nType == FILE_TYPE_PIPE)
        return FailWithReason(pstrReason, "is a named pipe, not a file");
    if (nType != FILE_TYPE_DISK)
        return FailWithReason(pstrReason, "is a device, not a file");
    ::SetLastError(0);
    m_file.open(std::filesystem::path(wide), std::ios::in | std::ios::binary);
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
    m_pBuffer = std::make_unique<CDescriptorBuffer>(fd, st.st_size);
    m_stream.rdbuf(m_pBuffer.get());
    m_stream.clear();
    return true;
}
#endif

bool AppendRemainingBytes(std::istream& stream, std::string& bytes, std::string* pstrReason, std::size_t nMaxBytes)
{
    // Read into bytes itself, with room for all the stream says is left and
    // a little more, so that a file as long as it was when opened is read in
    // one go (a longer one then in pieces of growing size), and the text
    // can take a reader's padding where it lies.
    constexpr std::size_t kSpareRoom = 64;
    std::size_t nSize = bytes.size();
    // Where reading stops at the latest.
    const std::size_t nEnd = nMaxBytes < std::size_t(-1) - nSize ? nSize + nMaxBytes + 1 : std::size_t(-1);
    const std::streamsize nLeft = stream.rdbuf() ? stream.rdbuf()->in_avail() : 0;
    std::size_t nRoom = (nLeft > 0 ? static_cast<std::size_t>(nLeft) : 0) + kSpareRoom;
    errno = 0;
    while (nSize < nEnd) {
        bytes.resize(nSize + std::min(std::max(nRoom, kReadBlock), nEnd - nSize));
        stream.read(bytes.data() + nSize, static_cast<std::streamsize>(bytes.size() - nSize));
        const auto nRead = static_cast<std::size_t>(stream.gcount());
        nSize += nRead;
        if (nRead < bytes.size() - (nSize - nRead) || stream.bad())
            break;
        nRoom = nSize;
    }
    bytes.resize(nSize);
    return !stream.bad() || FailWithReason(pstrReason, ReadErrorReason(errno));
}

std::string ReadErrorReason(int nError)
{
    return nError != 0 ? "read error: " + SystemErrorText(nError) : "read error";
}
