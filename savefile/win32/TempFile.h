#pragma once

// The temporary file that a new output is written to beside its target on
// Windows (".routemill-" and a random suffix of ten letters and digits),
// hidden; CInterruptions (Interruptions.h) removes it when the program is
// ended meanwhile. One that a program ended by force left (TerminateProcess,
// a power cut) is removed by the next save into the same folder
// (RemoveLeftoverTempFiles).

#include <windows.h>

#include <string>

class CTempFile {
public:
    CTempFile() = default;
    ~CTempFile();  // removes the file unless it was put in place
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Creates the file in folder (full, with its links followed), open for
    // writing, hidden, with the folder's inherited access list. A path too long for
    // the plain form is given in the "\\?\" form. False with the error.
    bool Create(const std::wstring& folder, DWORD& nError);

    HANDLE Handle() const { return m_handle; }
    const std::wstring& Path() const { return m_strPath; }

    // Closes the handle; 0 or the error.
    DWORD Close();

    // Keeps the file: it has the target's name now (or holds the one copy of
    // the new content), nothing to remove. Call under CInterruptions::Lock().
    void Keep();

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

// Removes from folder the temporary files of ours that no running program
// holds and that nothing has written to for ten seconds: each is opened for
// deletion without sharing (FILE_FLAG_DELETE_ON_CLOSE), which fails, and
// leaves it, while its writer has it open, and the quiet time spares one that
// its writer has just closed to put it in place. Nothing is said: a file that
// cannot be removed stays for a later save.
void RemoveLeftoverTempFiles(const std::wstring& folder);
