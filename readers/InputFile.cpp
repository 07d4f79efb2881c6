#include "readers/InputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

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
