#pragma once

#include <sys/types.h>

#include <string>

#include "savefile/posix/Descriptor.h"
#include "savefile/posix/Interruptions.h"

// The temporary file the new content is written to before it takes the
// output's name: a new file beside the output (".routemill-" and a random
// suffix), opened for writing, removed by Remove() or when the object goes
// unless Keep() kept it, and by CInterruptions (Interruptions.h) when a signal
// ends the program. Created with the mode given, never wider than 0600 for a
// file that replaces another (its final mode is given at the end), so nobody
// can open it for reading while the new content is written.
class CTempFile {
public:
    CTempFile(CInterruptions& interruptions, int nFolder, std::string strFolder);
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // False, with the errno, when no file could be created.
    bool Create(mode_t nMode, int& nErrno);
    int Get() const { return m_file.Get(); }
    const std::string& Name() const { return m_strName; }
    // Closes the descriptor: 0, or the errno of a failed close.
    int Close() { return m_file.Close(); }
    // Keeps the file: it has the output's name now, nothing to remove.
    void Keep();
    // Closes and removes it; false, with the reason, when it could not be removed.
    bool Remove(std::string& strReason);

private:
    CInterruptions& m_interruptions;
    int m_nFolder;
    std::string m_strFolder;
    CDescriptor m_file;
    std::string m_strName;
    bool m_bExists = false;
};
