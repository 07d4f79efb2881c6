#pragma once

#include <sys/stat.h>

// What a new file must take from the file it replaces, and what a folder's
// own attributes allow.
//
// GiveEarlierAttributes gives the new file nFile everything of the earlier
// file (open as nEarlier, an O_PATH descriptor of it, whose status is
// earlier) that a replace must keep: owner, group, mode and extended
// attributes, access lists and security labels included (they are kept as
// extended attributes). Attributes the new file was given by its folder and
// the earlier file did not have are removed. The mode stays the owner's
// bits (and the special ones) while the content is written, never wider than
// the earlier file's: GiveEarlierMode widens it at the end. False when any of
// it could not be given; the caller then rewrites the earlier file in place,
// which keeps them all.
bool GiveEarlierAttributes(int nFile, int nEarlier, const struct stat& earlier);
bool GiveEarlierMode(int nFile, const struct stat& earlier);

// A folder marked append-only (chattr +a) takes new names but lets none be
// renamed or removed: a temporary file made there could never go.
bool IsAppendOnlyFolder(int nFolder);
