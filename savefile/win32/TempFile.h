#pragma once

// The temporary file that a new output is written to beside its target on
// Windows (".routemill-" and a random suffix), and what ends the program
// meanwhile: Ctrl+C, Ctrl+Break, a closed console, logoff and shutdown remove
// the temporary file before the program ends; during a rewrite in place they
// wait until the earlier content is back.

#include <windows.h>

#include <mutex>
#include <string>

// While an object of this class lives, console events are handled as above.
// One at a time per process.
class CConsoleEvents {
public:
    CConsoleEvents();
    ~CConsoleEvents();
    CConsoleEvents(const CConsoleEvents&) = delete;
    CConsoleEvents& operator=(const CConsoleEvents&) = delete;

    // True once an event came; a rewrite in place then stops and puts the
    // earlier content back before it lets go of Lock().
    static bool Pending();

    // Held while the temporary file is made, put in place or removed, and
    // while a file is rewritten in place: the handler waits for it.
    static std::mutex& Lock();

private:
    bool m_bInstalled = false;
};

class CTempFile {
public:
    CTempFile() = default;
    ~CTempFile();  // removes the file unless it was put in place
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Creates the file in folder (full, with its links followed), open for
    // writing, with the folder's inherited access list. A path too long for
    // the plain form is given in the "\\?\" form. False with the error.
    bool Create(const std::wstring& folder, DWORD& nError);

    HANDLE Handle() const { return m_handle; }
    const std::wstring& Path() const { return m_strPath; }

    // Closes the handle; 0 or the error.
    DWORD Close();

    // The file now has the target's name: nothing to remove. Call under
    // CConsoleEvents::Lock().
    void Disarm();

    // Closes and removes the file; false, with the reason, when it could not
    // be removed.
    bool Remove(std::string& strError);

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::wstring m_strPath;
};

// path in the "\\?\" form when it is too long for the plain one (MAX_PATH
// with its final NUL); a full path with backslashes, as the output module
// uses, is taken as it is.
std::wstring LongPathForm(const std::wstring& path);
