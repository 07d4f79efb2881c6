#include "readers/InputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <istream>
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

}  // namespace

#ifdef _WIN32
bool OpenInputFile(const std::string& path, std::ifstream& file, std::string* pstrReason)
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
    file.open(path, std::ios::in | std::ios::binary);
    if (file.is_open())
        return true;
    const DWORD nError = ::GetLastError();
    return FailWithReason(pstrReason, nError != 0 ? WindowsErrorText(nError) : "cannot be opened");
}
#else
bool OpenInputFile(const std::string& path, std::ifstream& file, std::string* pstrReason)
{
    // A directory would open as an empty file; opening a named pipe would
    // wait for a writer that may never come.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FailWithReason(pstrReason, SystemErrorText(EISDIR));
        if (S_ISFIFO(st.st_mode))
            return FailWithReason(pstrReason, "is a named pipe, not a file");
    }
    errno = 0;
    file.open(path, std::ios::in | std::ios::binary);
    if (file.is_open())
        return true;
    const int nError = errno;
    return FailWithReason(pstrReason, nError != 0 ? SystemErrorText(nError) : "cannot be opened");
}
#endif

bool CInputText::Open(const std::string& path, std::string* pstrReason)
{
    return OpenInputFile(path, m_file, pstrReason) && Attach(m_file, pstrReason);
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
        if (!bMark && !stream.bad())
            stream.unget();
    }
    if (stream.bad())
        return FailWithReason(pstrReason, ReadErrorReason(errno));
    if (!bMark) {
        m_pStream = &stream;
        return true;
    }

    try {
        std::string bytes(1, static_cast<char>(first));
        if (!AppendRemainingBytes(stream, bytes, pstrReason))
            return false;
        std::string utf8;
        if (!DecodeUtf16(bytes, utf8, pstrReason))
            return false;
        m_decoded.str(std::move(utf8));
        m_pStream = &m_decoded;
        return true;
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge file
    }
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
        return FailWithReason(pstrReason, "UTF-16 text that does not decode: an odd number of bytes (" +
                                              std::to_string(bytes.size()) + ")");
    const bool bLittleEndian = bytes[0] == '\xFF';
    auto unit = [&](std::size_t i) -> char32_t {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bLittleEndian ? b0 | (b1 << 8) : (b0 << 8) | b1;
    };
    utf8.assign("\xEF\xBB\xBF");
    utf8.reserve(bytes.size() / 2 * 3 + 3);
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        char32_t codePoint = unit(i);
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            const char32_t low = i + 2 < bytes.size() ? unit(i + 2) : 0;
            if (codePoint > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
                return FailWithReason(pstrReason, "UTF-16 text that does not decode: an unpaired surrogate at byte " +
                                                      std::to_string(i));
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(utf8, codePoint);
    }
    return true;
}

bool ForEachLineText(std::istream& stream,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine,
                     std::string* pstrReason)
{
    std::string line;
    errno = 0;
    for (std::size_t nLine = 0; std::getline(stream, line); ++nLine) {
        std::string_view text(line.data(), line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
        std::size_t start = text.find_first_not_of('\r');
        text = start == std::string_view::npos ? std::string_view() : text.substr(start);
        text = text.substr(0, text.find('\r'));
        if (!handleLine(nLine, text))
            return false;
        errno = 0;
    }
    if (stream.bad())
        return FailWithReason(pstrReason, ReadErrorReason(errno));
    return true;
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
