#include "readers/InputFile.h"

#include <sys/stat.h>

bool OpenInputFile(const std::string& path, std::ifstream& file)
{
    // A directory would open as an empty file; opening a named pipe would
    // wait for a writer that may never come.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode)))
        return false;
    file.open(path, std::ios::in | std::ios::binary);
    return file.is_open();
}

bool ForEachLineText(std::istream& stream,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine)
{
    std::string line;
    for (std::size_t nLine = 0; std::getline(stream, line); ++nLine) {
        std::string_view text(line.data(), line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
        std::size_t start = text.find_first_not_of('\r');
        text = start == std::string_view::npos ? std::string_view() : text.substr(start);
        text = text.substr(0, text.find('\r'));
        if (!handleLine(nLine, text))
            return false;
    }
    return !stream.bad();
}
