// routemill.exe [FILE...]: the dialog on Windows. The command line is read
// as UTF-16 and handed on as UTF-8, like every text of the dialog; the
// manifest makes UTF-8 the process code page, so that the converter opens
// the same paths with the C++ library's 8-bit file streams.
//
// The program is a Windows (GUI) program, so no console window opens when
// it is started from Explorer. --help, --version and a wrong option answer
// where the program was started: into the file or pipe it was given, else
// into the console of the command prompt that started it.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/RoutemillApp.h"
#include "app/win32/Win32DialogHost.h"

namespace {

constexpr int kExitUsage = 64;   // EX_USAGE
constexpr int kExitIoError = 74; // EX_IOERR: the answer could not be written

// The handle of standard output or error (nStdHandle); where the program was
// given none, the console of its parent, attached once. nullptr: neither.
HANDLE StandardHandle(DWORD nStdHandle)
{
    HANDLE hHandle = GetStdHandle(nStdHandle);
    if (hHandle && hHandle != INVALID_HANDLE_VALUE)
        return hHandle;
    static HANDLE s_hConsole = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return HANDLE(nullptr);
        const HANDLE hConsole = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        return hConsole == INVALID_HANDLE_VALUE ? HANDLE(nullptr) : hConsole;
    }();
    return s_hConsole;
}

// Writes strText (UTF-8, lines ending in LF) to standard output or error: to
// a console as UTF-16, to a file or pipe as UTF-8 with lines ending in CR LF,
// as Windows tools write text. False when it could not be written.
bool WriteStandard(DWORD nStdHandle, const std::string& strText)
{
    HANDLE hHandle = StandardHandle(nStdHandle);
    if (!hHandle)
        return true;  // started without a console or a file to answer into

    DWORD nMode = 0;
    if (GetConsoleMode(hHandle, &nMode)) {
        const std::wstring text = Widen(strText);
        DWORD nWritten = 0;
        return WriteConsoleW(hHandle, text.data(), static_cast<DWORD>(text.size()), &nWritten, nullptr)
               && nWritten == text.size();
    }

    std::string strBytes;
    for (const char c : strText) {
        if (c == '\n')
            strBytes += '\r';
        strBytes += c;
    }
    DWORD nWritten = 0;
    return WriteFile(hHandle, strBytes.data(), static_cast<DWORD>(strBytes.size()), &nWritten, nullptr)
           && nWritten == strBytes.size();
}

// The program's arguments as UTF-8, argv[0] included.
std::vector<std::string> Utf8Arguments()
{
    std::vector<std::string> arguments;
    int argc = 0;
    if (LPWSTR* argvW = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 0; i < argc; ++i)
            arguments.push_back(Narrow(argvW[i]));
        LocalFree(argvW);
    }
    return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The mark that the installer and the uninstaller wait on
    // (cmake/nsis/NSIS.template.in): they change no file of a running
    // Routemill. Held until the process ends; one that cannot be made
    // changes nothing.
    CreateMutexW(nullptr, FALSE, L"Global\\Routemill-Running");
    const std::vector<std::string> arguments = Utf8Arguments();
    std::vector<const char*> argv;
    for (const std::string& strArgument : arguments)
        argv.push_back(strArgument.c_str());
    argv.push_back(nullptr);

    // No toolkit: none of Qt's options, each is an unknown option here.
    const CCommandLine commandLine = ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), nullptr);
    switch (commandLine.nAction) {
    case CCommandLine::HELP:
        return WriteStandard(STD_OUTPUT_HANDLE, RoutemillUsage(nullptr)) ? 0 : kExitIoError;
    case CCommandLine::VERSION:
        return WriteStandard(STD_OUTPUT_HANDLE, "routemill " ROUTEMILL_VERSION "\n") ? 0 : kExitIoError;
    case CCommandLine::USAGE_ERROR:
        WriteStandard(STD_ERROR_HANDLE, commandLine.strError);
        return kExitUsage;
    case CCommandLine::RUN:
        break;
    }

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    // The file dialogs are COM objects of the shell.
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    theApp.m_strFileName = commandLine.strInputFile;
    theApp.InitInstance();

    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return 0;
}
