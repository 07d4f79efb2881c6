#pragma once

// The earlier content of a file rewritten in place, kept aside so that it
// can be written back when the rewrite fails: in memory up to a size, beyond
// it in a temporary file that goes when closed.

#include <windows.h>

#include <string>

class CEarlierContent {
public:
    CEarlierContent() = default;
    ~CEarlierContent();
    CEarlierContent(const CEarlierContent&) = delete;
    CEarlierContent& operator=(const CEarlierContent&) = delete;

    // Reads file (nSize bytes, as it was looked at) from its start to its
    // end and keeps it; leaves the file pointer at the start. False, with
    // the reason in strError, when it could not be kept.
    bool Keep(HANDLE file, ULONGLONG nSize, std::string& strError);

    // Writes the kept content over file from its start, cuts the file there
    // and flushes it: 0, or the error.
    DWORD Restore(HANDLE file);

private:
    std::string m_strContent;                 // in memory
    HANDLE m_aside = INVALID_HANDLE_VALUE;    // or in a temporary file
    ULONGLONG m_nSize = 0;
};
