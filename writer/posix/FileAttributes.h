#pragma once

#include <sys/stat.h>

#include <string>

// Gives the new file nFile everything of the earlier file (at strEarlier,
// whose status is earlier) that a replace must keep: owner, group, mode and
// extended attributes, access lists and security labels included (they are
// kept as extended attributes). Attributes the new file was given by its
// folder and the earlier file did not have are removed.
//
// False when any of it could not be given; the caller then rewrites the
// earlier file in place, which keeps them all.
bool GiveEarlierAttributes(int nFile, const std::string& strEarlier, const struct stat& earlier);
