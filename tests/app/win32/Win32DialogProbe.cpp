// routemill_dialog_probe TITLE [ID...]: what a visible dialog window titled
// TITLE shows, for tests that work routemill.exe from outside as a user does.
// Prints the text of each control ID, one a line (UTF-8, "\n" in a text as
// "\\n"); with no ID, the window's position and size in screen pixels
// ("X Y WIDTH HEIGHT"). Exits 1 when no such window is up.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/WideText.h"

namespace {

std::wstring WindowText(HWND hWnd)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hWnd)), L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hWnd, text.data(), static_cast<int>(text.size() + 1))));
    return text;
}

struct CSearch {
    std::wstring title;
    HWND hFound = nullptr;
};

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<CSearch*>(lParam);
    wchar_t className[16] = {};
    GetClassNameW(hWnd, className, 16);
    if (!IsWindowVisible(hWnd) || std::wstring(className) != L"#32770" || WindowText(hWnd) != pSearch->title)
        return TRUE;
    pSearch->hFound = hWnd;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: routemill_dialog_probe TITLE [ID...]\n", stderr);
        return 64;
    }
    // Lines end in LF alone, as the shell scripts that read them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    // The arguments as wine or Windows gave them, in UTF-16.
    int nArgs = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &nArgs);
    CSearch search{nArgs > 1 ? args[1] : Widen(argv[1])};
    LocalFree(args);
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.hFound)
        return 1;

    if (argc == 2) {
        RECT rect{};
        GetWindowRect(search.hFound, &rect);
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        return 0;
    }
    for (int i = 2; i < argc; ++i) {
        std::string strText = Narrow(WindowText(GetDlgItem(search.hFound, std::atoi(argv[i]))));
        for (size_t n = strText.find('\n'); n != std::string::npos; n = strText.find('\n', n + 2))
            strText.replace(n, 1, "\\n");
        std::fwrite(strText.data(), 1, strText.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
