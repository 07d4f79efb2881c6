/*
 * Sends text by one of two routes, chosen anew on each call: UTF-16 to a Windows console, or the
 * bytes through the C stream. Both report failure as false with a nonzero errno, which a caller
 * can keep as the reason.
 */
#include "cli/ConsoleOutput.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <io.h>

#include "text/WideText.h"
#endif

namespace {

bool WriteBytes(std::FILE* stream, std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stream) == text.size())
        return true;
    // WriteText cleared errno beforehand, so zero here means that fwrite gave no cause.
    if (errno == 0)
        errno = EIO;
    return false;
}

#ifdef _WIN32
// The console that stream writes to; nullptr when it writes to a file, a
// pipe or nothing.
HANDLE ConsoleOf(std::FILE* stream)
{
    const int nDescriptor = _fileno(stream);
    if (nDescriptor < 0)
        return nullptr;
    const auto hHandle = reinterpret_cast<HANDLE>(_get_osfhandle(nDescriptor));
    DWORD nMode = 0;
    // GetConsoleMode fails for handles that are no console, which tells files and pipes apart.
    if (hHandle == INVALID_HANDLE_VALUE || !GetConsoleMode(hHandle, &nMode))
        return nullptr;
    return hHandle;
}

bool WriteToConsole(HANDLE hConsole, std::string_view text)
{
    const std::wstring wide = Widen(text);
    std::size_t nDone = 0;
    while (nDone < wide.size()) {
        // Pieces of at most 16K characters, which every console takes at once.
        const DWORD nPiece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - nDone, 16384));
        DWORD nWritten = 0;
        // A call may take fewer characters than offered, so nDone advances by nWritten; no
        // progress counts as failure, or the loop would not end.
        if (!WriteConsoleW(hConsole, wide.data() + nDone, nPiece, &nWritten, nullptr) || nWritten == 0) {
            errno = EIO;
            return false;
        }
        nDone += nWritten;
    }
    return true;
}
#endif

}  // namespace

bool WriteText(std::FILE* stream, std::string_view text)
{
    errno = 0;
#ifdef _WIN32
    if (const HANDLE hConsole = ConsoleOf(stream)) {
        // WriteConsoleW bypasses the stream's buffer, so text still held there would otherwise
        // appear after this one.
        if (std::fflush(stream) != 0) {
            if (errno == 0)
                errno = EIO;
            return false;
        }
        return WriteToConsole(hConsole, text);
    }
#endif
    return WriteBytes(stream, text);
}
