/*
 * Reads a plain or gzip file line by line through one large buffer and tracks each line's byte
 * offset and number, so that SeekTo can later return to it. Open picks the reader from the first
 * two bytes, ReadBytes hides the difference, and NextLine calls FillBuffer when the buffer holds
 * no complete line. A line is a view into that buffer, valid only until the next call that refills
 * it. NextLine also gives false after a read error, so callers must ask Failed() once the lines
 * end.
 */
#include "navdata/LineScanner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "text/PathText.h"

#ifdef ROUTEMILL_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

constexpr std::size_t kBlockSize = 4u << 20;

}  // namespace

std::FILE* OpenFileUtf8(const std::string& strPath, const char* pszMode)
{
#ifdef _WIN32
    // Widens byte by byte, which is right for plain ASCII modes such as "rb".
    const std::wstring mode(pszMode, pszMode + std::strlen(pszMode));
    return ::_wfopen(PathOf(strPath).c_str(), mode.c_str());
#else
    return std::fopen(strPath.c_str(), pszMode);
#endif
}

bool ReadFileStamp(const std::string& strPath, std::uint64_t& nSize, std::int64_t& nModified)
{
    std::error_code ec;
    const std::filesystem::path path = PathOf(strPath);
    nSize = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return false;
    // The unit and starting point of these ticks belong to the standard library's file clock, so
    // the value is good for an equality test, not as a calendar time.
    nModified = static_cast<std::int64_t>(time.time_since_epoch().count());
    return true;
}

CLineScanner::CLineScanner() = default;

CLineScanner::~CLineScanner()
{
#ifdef ROUTEMILL_HAVE_ZLIB
    if (m_pGz)
        gzclose(static_cast<gzFile>(m_pGz));
#endif
    if (m_pFile)
        std::fclose(m_pFile);
}

bool CLineScanner::Open(const std::string& strPath, std::string* pstrReason)
{
    m_pFile = OpenFileUtf8(strPath, "rb");
    if (!m_pFile) {
        if (pstrReason)
            *pstrReason = "cannot open " + strPath + ": " + std::strerror(errno);
        return false;
    }
    unsigned char magic[2] = {0, 0};
    const std::size_t nMagic = std::fread(magic, 1, 2, m_pFile);
    const bool bGzip = nMagic == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    if (bGzip) {
#ifdef ROUTEMILL_HAVE_ZLIB
        // zlib opens the file itself, so the plain handle is closed and set to null, which also
        // keeps the destructor from closing it twice.
        std::fclose(m_pFile);
        m_pFile = nullptr;
#ifdef _WIN32
        m_pGz = gzopen_w(PathOf(strPath).c_str(), "rb");
#else
        m_pGz = gzopen(strPath.c_str(), "rb");
#endif
        if (!m_pGz) {
            if (pstrReason)
                *pstrReason = "cannot open " + strPath;
            return false;
        }
        // zlib accepts a buffer size only before the first read.
        gzbuffer(static_cast<gzFile>(m_pGz), 256u << 10);
#else
        if (pstrReason)
            *pstrReason = strPath + ": compressed data is not supported in this build";
        return false;
#endif
    } else {
        // Gives back the two bytes taken for the test, which belong to the first line.
        std::rewind(m_pFile);
    }
    m_buffer.resize(kBlockSize);
    return true;
}

// Gives the number of bytes read, 0 at the end and -1 on an error, the same for both kinds of
// file.
long CLineScanner::ReadBytes(char* pBuffer, std::size_t nSize)
{
#ifdef ROUTEMILL_HAVE_ZLIB
    if (m_pGz) {
        const int nRead = gzread(static_cast<gzFile>(m_pGz), pBuffer, static_cast<unsigned>(nSize));
        return nRead;
    }
#endif
    const std::size_t nRead = std::fread(pBuffer, 1, nSize, m_pFile);
    if (nRead < nSize && std::ferror(m_pFile))
        return -1;
    return static_cast<long>(nRead);
}

// nOffset must be the start of a line and counts uncompressed bytes in a gzip file. After
// SeekTo(5000, 120) the next line has offset 5000 and number 120; NextLine counts up before it
// returns, hence nLine - 1.
bool CLineScanner::SeekTo(std::uint64_t nOffset, long nLine)
{
    bool bDone = false;
#ifdef ROUTEMILL_HAVE_ZLIB
    if (m_pGz)
        bDone = gzseek(static_cast<gzFile>(m_pGz), static_cast<z_off_t>(nOffset), SEEK_SET) >= 0;
#endif
    if (m_pFile) {
#ifdef _WIN32
        bDone = ::_fseeki64(m_pFile, static_cast<long long>(nOffset), SEEK_SET) == 0;
#else
        bDone = ::fseeko(m_pFile, static_cast<off_t>(nOffset), SEEK_SET) == 0;
#endif
    }
    if (!bDone)
        return false;
    m_nStart = m_nEnd = 0;
    m_nBufferOffset = nOffset;
    m_nLine = nLine - 1;
    m_bEof = false;
    m_bFailed = false;
    return true;
}

// Keeps the unread tail, then reads the next block after it; grows the buffer
// only for a line longer than a block.
bool CLineScanner::FillBuffer()
{
    if (m_bEof)
        return false;
    const std::size_t nTail = m_nEnd - m_nStart;
    if (m_nStart > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_nStart, nTail);
        // Moves by as much as m_nStart drops, so their sum stays the file offset of the next
        // unread byte.
        m_nBufferOffset += m_nStart;
        m_nStart = 0;
        m_nEnd = nTail;
    }
    if (m_nEnd == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);
    const long nRead = ReadBytes(m_buffer.data() + m_nEnd, m_buffer.size() - m_nEnd);
    if (nRead < 0) {
        m_bFailed = true;
        // Ends reading as well, so NextLine hands out the bytes already held and then stops
        // instead of trying again.
        m_bEof = true;
        return false;
    }
    if (nRead == 0) {
        m_bEof = true;
        return false;
    }
    m_nEnd += static_cast<std::size_t>(nRead);
    return true;
}

bool CLineScanner::NextLine(std::string_view& line)
{
    for (;;) {
        const char* pBegin = m_buffer.data() + m_nStart;
        const std::size_t nLeft = m_nEnd - m_nStart;
        const void* pNewline = nLeft ? std::memchr(pBegin, '\n', nLeft) : nullptr;
        // A last line without a newline counts as a line: "ab\ncd" gives "ab" and "cd", while
        // "ab\n" gives only "ab".
        if (pNewline || (m_bEof && nLeft > 0)) {
            const std::size_t nLength = pNewline ? static_cast<std::size_t>(static_cast<const char*>(pNewline) - pBegin)
                                                 : nLeft;
            m_nLineOffset = m_nBufferOffset + m_nStart;
            ++m_nLine;
            m_nStart += pNewline ? nLength + 1 : nLength;
            line = std::string_view(pBegin, nLength);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return true;
        }
        // When nothing more can be read but bytes remain, the loop runs once more and returns them
        // as the last line.
        if (!FillBuffer() && m_nEnd == m_nStart)
            return false;
    }
}
