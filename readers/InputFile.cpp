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

namespace {

constexpr std::size_t kReadBlock = 1 << 16;

void AppendUtf8(std::string& text, char32_t codePoint)
{
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string OddLengthReason(std::size_t nBytes)
{
    return "UTF-16 text that does not decode: an odd number of bytes (" + std::to_string(nBytes) + ")";
}

std::string UnpairedSurrogateReason(std::size_t nOffset)
{
    return "UTF-16 text that does not decode: an unpaired surrogate at byte " + std::to_string(nOffset);
}

// Decodes the UTF-16 units of bytes (without a mark) into utf8, up to the
// first fault or a unit cut off at the end. nConsumed is how many bytes were
// decoded; on a fault strReason says why, nOffset being the file offset of
// bytes[0].
bool DecodeUtf16Units(std::string_view bytes, bool bLittleEndian, bool bFinal, std::size_t nOffset, std::string& utf8,
                      std::size_t& nConsumed, std::string& strReason)
{
    auto unit = [&](std::size_t i) -> char32_t {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bLittleEndian ? b0 | (b1 << 8) : (b0 << 8) | b1;
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t codePoint = unit(i);
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            // A high surrogate whose partner is in the next block waits for it.
            if (codePoint <= 0xDBFF && i + 3 >= bytes.size() && !bFinal)
                break;
            const char32_t low = i + 3 < bytes.size() ? unit(i + 2) : 0;
            if (codePoint > 0xDBFF || low < 0xDC00 || low > 0xDFFF) {
                nConsumed = i;
                strReason = UnpairedSurrogateReason(nOffset + i);
                return false;
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(utf8, codePoint);
    }
    nConsumed = i;
    return true;
}

#ifndef _WIN32
// Reads a file descriptor in blocks, and closes it. A read error sets the
// stream's bad state (the stream catches what underflow throws), errno kept.
// It can be positioned (seekg), so that a file's start, once looked at, is
// read again from the same descriptor: within the block it holds, without
// a call to the system.
class CDescriptorBuffer : public std::streambuf {
public:
    explicit CDescriptorBuffer(int fd) : m_fd(fd), m_buffer(kReadBlock) {}
    ~CDescriptorBuffer() override { ::close(m_fd); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        m_nBlockStart += egptr() - eback();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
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
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        return position;
    }

private:
    int m_fd;
    std::vector<char> m_buffer;
    off_type m_nBlockStart = 0;  // the file offset of the block held (eback)
};
#endif

}  // namespace

// UTF-16 from a source stream as UTF-8, a block at a time, after a UTF-8
// byte-order mark. Where the UTF-16 stops decoding the text ends, and Fault
// says why; it is known as soon as the block holding the fault is read.
class CInputText::CUtf16Decoder : public std::streambuf {
public:
    CUtf16Decoder(std::istream& source, bool bLittleEndian)
        : m_source(source), m_bLittleEndian(bLittleEndian), m_text("\xEF\xBB\xBF")
    {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

    const std::string& Fault() const { return m_strFault; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        m_text.clear();
        while (m_text.empty() && !m_bEnd)
            DecodeBlock();
        if (m_text.empty())
            return traits_type::eof();
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    void DecodeBlock()
    {
        const std::size_t nCarried = m_bytes.size();
        m_bytes.resize(nCarried + kReadBlock);
        m_source.read(m_bytes.data() + nCarried, static_cast<std::streamsize>(kReadBlock));
        if (m_source.bad())
            throw std::ios_base::failure("read error");  // errno is the system's
        m_bytes.resize(nCarried + static_cast<std::size_t>(m_source.gcount()));
        const bool bFinal = m_source.eof();
        if (bFinal && (m_nOffset + m_bytes.size()) % 2 != 0)
            return Stop(OddLengthReason(m_nOffset + m_bytes.size()));

        std::size_t nConsumed = 0;
        std::string strReason;
        const bool bDecoded =
            DecodeUtf16Units(m_bytes, m_bLittleEndian, bFinal, m_nOffset, m_text, nConsumed, strReason);
        m_bytes.erase(0, nConsumed);
        m_nOffset += nConsumed;
        if (!bDecoded)
            return Stop(strReason);
        m_bEnd = bFinal;
    }

    void Stop(std::string strReason)
    {
        m_strFault = std::move(strReason);
        m_bEnd = true;
    }

    std::istream& m_source;
    const bool m_bLittleEndian;
    std::string m_bytes;        // read, not decoded yet: at most a unit and a half
    std::size_t m_nOffset = 2;  // of m_bytes[0] in the file, after the mark
    std::string m_text;
    bool m_bEnd = false;
    std::string m_strFault;
};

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

bool OpenInputFile(const std::string& path, CInputFile& file, std::string* pstrReason)
{
    return file.Open(path, pstrReason);
}

CInputText::CInputText() = default;
CInputText::~CInputText() = default;

bool CInputText::Open(const std::string& path, std::string* pstrReason)
{
    return m_file.Open(path, pstrReason) && Attach(m_file.Stream(), pstrReason);
}

bool CInputText::Attach(std::istream& stream, std::string* pstrReason)
{
    // Two bytes are needed to see a mark; only the first is ever given back,
    // which every stream allows.
    errno = 0;
    const int first = stream.peek();
    bool bMark = false;
    if (first == 0xFF || first == 0xFE) {
        stream.get();
        const int second = stream.peek();
        bMark = second == (first == 0xFF ? 0xFE : 0xFF);
        if (bMark)
            stream.get();
        else if (!stream.bad())
            stream.unget();
    }
    if (stream.bad())
        return FailWithReason(pstrReason, ReadErrorReason(errno));
    if (!bMark) {
        m_pStream = &stream;
        return true;
    }
    m_pDecoder = std::make_unique<CUtf16Decoder>(stream, first == 0xFF);
    m_pDecoded = std::make_unique<std::istream>(m_pDecoder.get());
    m_pStream = m_pDecoded.get();
    return true;
}

bool CInputText::WasUtf16() const
{
    return m_pDecoder != nullptr;
}

bool CInputText::ReadLine(std::string_view& line)
{
    if (!m_pStream || m_bOverlong || m_nReadErrno != 0 || !Fault().empty())
        return false;
    std::istream& stream = *m_pStream;
    if (!stream.good())
        return false;
    ++m_nLine;
    m_line.clear();
    // In pieces, so that the line takes only the memory it needs.
    char piece[4096];
    for (;;) {
        errno = 0;
        stream.getline(piece, sizeof piece);
        const auto nCount = static_cast<std::size_t>(stream.gcount());
        if (stream.bad()) {
            m_nReadErrno = errno != 0 ? errno : -1;
            return false;
        }
        const bool bPieceFull = stream.fail() && !stream.eof();
        const bool bLineEnd = !stream.fail() && !stream.eof();
        m_line.append(piece, bLineEnd ? nCount - 1 : nCount);
        if (m_line.size() > kMaxLineBytes) {
            m_bOverlong = true;
            return false;
        }
        if (!bPieceFull)
            break;
        stream.clear(stream.rdstate() & ~std::ios::failbit);
    }
    // Where UTF-16 stops decoding, the text in hand may be cut anywhere.
    if (!Fault().empty())
        return false;
    if (stream.fail() && m_line.empty()) {
        --m_nLine;  // the end of the text: no line there
        return false;
    }
    line = m_line;
    return true;
}

std::string CInputText::Fault() const
{
    if (m_pDecoder && !m_pDecoder->Fault().empty())
        return m_pDecoder->Fault();
    if (m_bOverlong)
        return "line " + std::to_string(m_nLine) + " is over 1 MiB long; no plan has lines that long";
    if (m_nReadErrno != 0 || (m_pStream && m_pStream->bad()))
        return ReadErrorReason(m_nReadErrno > 0 ? m_nReadErrno : 0);
    return {};
}

bool AppendRemainingBytes(std::istream& stream, std::string& bytes, std::string* pstrReason)
{
    std::vector<char> block(kReadBlock);
    errno = 0;
    while (stream.read(block.data(), static_cast<std::streamsize>(block.size())), stream.gcount() > 0)
        bytes.append(block.data(), static_cast<std::size_t>(stream.gcount()));
    return !stream.bad() || FailWithReason(pstrReason, ReadErrorReason(errno));
}

bool StartsWithUtf16Mark(std::string_view bytes)
{
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

bool DecodeUtf16(std::string_view bytes, std::string& utf8, std::string* pstrReason)
{
    if (!StartsWithUtf16Mark(bytes))
        return FailWithReason(pstrReason, "not UTF-16 text with a byte-order mark");
    if (bytes.size() % 2 != 0)
        return FailWithReason(pstrReason, OddLengthReason(bytes.size()));
    utf8.assign("\xEF\xBB\xBF");
    utf8.reserve(bytes.size() / 2 * 3 + 3);
    std::size_t nConsumed = 0;
    std::string strReason;
    return DecodeUtf16Units(bytes.substr(2), bytes[0] == '\xFF', true, 2, utf8, nConsumed, strReason) ||
           FailWithReason(pstrReason, std::move(strReason));
}

bool ForEachLineText(CInputText& input,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine,
                     std::string* pstrReason)
{
    for (std::string_view text; input.ReadLine(text);) {
        text = text.substr(0, text.find('\0'));
        const std::size_t start = text.find_first_not_of('\r');
        text = start == std::string_view::npos ? std::string_view() : text.substr(start);
        text = text.substr(0, text.find('\r'));
        if (!handleLine(input.LineNumber() - 1, text))
            return false;
    }
    const std::string strFault = input.Fault();
    return strFault.empty() || FailWithReason(pstrReason, strFault);
}

std::string ReadErrorReason(int nError)
{
    return nError != 0 ? "read error: " + SystemErrorText(nError) : "read error";
}

bool FailWithReason(std::string* pstrReason, std::string strReason)
{
    if (pstrReason)
        *pstrReason = std::move(strReason);
    return false;
}
