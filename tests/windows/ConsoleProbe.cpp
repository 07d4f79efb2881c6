// Runs a program in a console of its own and prints what the console shows
// afterwards, as a user would read it off the screen:
//
//   routemill_console_probe PROGRAM [ARGUMENTS...]
//
// The console has no window (so no display is needed) and code page 437, as
// a default English console has, whatever the machine's settings. The
// program's standard output and standard error both go to it. The probe
// prints the console's lines as UTF-8, each ending in LF, and exits with the
// program's status; 125 when the console or the program could not be had.

#include <windows.h>

#include <string>

#include "text/WideText.h"

namespace {

constexpr int kExitProbeFailed = 125;
const wchar_t kInConsole[] = L"--in-console";

std::wstring QuotedArguments(int argc, wchar_t** argv, int nFirst)
{
    std::wstring commandLine;
    for (int i = nFirst; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += L' ';
        commandLine += L'"' + std::wstring(argv[i]) + L'"';
    }
    return commandLine;
}

// Runs commandLine with the given standard handles (inherited) and creation
// flags; its exit status, or kExitProbeFailed.
int Run(std::wstring commandLine, HANDLE hOutput, HANDLE hError, DWORD nFlags)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = hOutput;
    startup.hStdError = hError;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, nFlags, nullptr, nullptr, &startup,
                        &process))
        return kExitProbeFailed;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD nStatus = kExitProbeFailed;
    GetExitCodeProcess(process.hProcess, &nStatus);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(nStatus);
}

HANDLE Inheritable(HANDLE hHandle)
{
    HANDLE hCopy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), hHandle, GetCurrentProcess(), &hCopy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return hCopy;
}

// In the console of our own: runs the program there, then prints the lines.
int RunInConsole(int argc, wchar_t** argv)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE hConsole = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD nMode = 0;
    if (hConsole == INVALID_HANDLE_VALUE || !GetConsoleMode(hConsole, &nMode) || !SetConsoleOutputCP(437))
        return kExitProbeFailed;
    SetConsoleScreenBufferSize(hConsole, COORD{240, 200});  // no line of ours wraps

    const int nStatus = Run(QuotedArguments(argc, argv, 2), hConsole, hConsole, 0);

    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(hConsole, &info))
        return kExitProbeFailed;
    std::string strScreen;
    const SHORT nLast = info.dwCursorPosition.X == 0 ? info.dwCursorPosition.Y - 1 : info.dwCursorPosition.Y;
    for (SHORT y = 0; y <= nLast; ++y) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD nRead = 0;
        ReadConsoleOutputCharacterW(hConsole, line.data(), info.dwSize.X, COORD{0, y}, &nRead);
        line.resize(nRead);
        line.erase(line.find_last_not_of(L' ') + 1);
        strScreen += Narrow(line) + "\n";
    }
    DWORD nWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), strScreen.data(), static_cast<DWORD>(strScreen.size()), &nWritten,
              nullptr);
    return nStatus;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wstring(argv[1]) == kInConsole)
        return RunInConsole(argc, argv);
    if (argc < 2)
        return kExitProbeFailed;

    // Started again without a window: a new console of its own, headless.
    const HANDLE hOutput = Inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    const HANDLE hError = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    return Run(L'"' + self + L"\" " + kInConsole + L' ' + QuotedArguments(argc, argv, 1), hOutput,
               hError, CREATE_NO_WINDOW);
}
