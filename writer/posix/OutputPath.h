#pragma once

#include <string>

// Where an output path leads once its symbolic links are followed: a name in
// a folder (which must exist; the file need not), or a descriptor.
struct COutputTarget {
    // A path into /proc/PID/fd (/dev/stdout, /dev/fd/N, /proc/self/fd/N):
    // the content goes through that descriptor as the user redirected it.
    bool bDescriptor = false;
    int nOwnDescriptor = -1;         // one of ours
    std::string strOtherDescriptor;  // another process's, reached by this path

    std::string strFolder;  // absolute, its links resolved
    std::string strName;    // one name, never a link when it was looked at

    std::string Path() const { return (strFolder == "/" ? "" : strFolder) + "/" + strName; }
};

// Follows path's symbolic links, a link to a file that does not exist yet
// included. False, with the reason in strError, for a path that does not
// name a file (empty, ending with "/") and for every error other than "does
// not exist" at its end: a link that cannot be read, a loop, a missing folder,
// a folder that cannot be looked at.
bool ResolveOutputPath(const std::string& path, COutputTarget& target, std::string& strError);
