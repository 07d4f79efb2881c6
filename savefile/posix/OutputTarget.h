#pragma once

#include <sys/stat.h>

#include <string>

#include "savefile/posix/Descriptor.h"

// What an output path names, looked at once, before anything is written.
//
// Symbolic links are followed here, one at a time and relative to the folder
// reached so far, as the kernel follows them: the final name and every folder
// on the way. In a sticky folder everyone may write (as /tmp is), a link is
// followed only when it belongs to the caller or to the folder's owner, the
// kernel's own rule for such folders: another user's link there is refused
// with a reason, since it may have been planted to make us write where its
// owner may not. The folder that holds the name is opened once and never
// looked up by its path again, so its path may be longer than PATH_MAX. A
// path into /proc/PID/fd is seen for the descriptor it names rather than
// followed to whatever that descriptor has open.
struct COutputTarget {
    // A path into /proc/PID/fd (/dev/stdout, /dev/fd/N, /proc/self/fd/N):
    // the content goes through that descriptor as the user redirected it.
    bool bDescriptor = false;
    int nOwnDescriptor = -1;         // one of ours
    std::string strOtherDescriptor;  // another process's, reached by this path

    CDescriptor folder;      // the folder that holds the name, open for reading
    std::string strFolder;   // its path, for messages: absolute when it can be told
    std::string strName;     // one name, never a link when it was looked at
    bool bExists = false;    // what the name held when it was looked at
    struct stat earlier {};

    // The name's path, for messages.
    std::string Path() const;
};

// False, with the reason in strError, for a path that names no file (empty,
// ending with "/", a folder), another user's link in a shared sticky folder,
// and for every error other than "does not exist" at its end: a link that
// cannot be read, a loop, a missing folder, a folder that cannot be looked at.
bool FindOutputTarget(const std::string& path, COutputTarget& target, std::string& strError);

// For a run of outputs in one folder: the folder that path names, found as
// the folder of "path/NAME" is (the same walk, the same reasons) and opened
// for reading. strFolder is COutputTarget's; bDescriptorFolder tells a
// /proc/PID/fd folder, whose names FindOutputTarget sees as descriptors.
bool FindOutputFolder(const std::string& path, CDescriptor& folder, std::string& strFolder, bool& bDescriptorFolder,
                      std::string& strError);

// What strName names in a folder that FindOutputFolder found, as
// FindOutputTarget finds it at "path/strName": kWalk when that takes the
// whole path's walk (a link, a name that is not one plain name, a
// descriptor), the caller then calling FindOutputTarget with the path.
enum class FoundInFolder { kFound, kFailed, kWalk };
FoundInFolder FindOutputTargetIn(int nFolder, const std::string& strFolder, bool bDescriptorFolder,
                                 const std::string& strName, COutputTarget& target, std::string& strError);
