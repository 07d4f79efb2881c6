#pragma once

// The earlier file's attributes (hidden, system, archive, not indexed) and
// creation time for the new file that replaces it. ReplaceFileW keeps them by
// itself on Windows; wine's does not.

#include <windows.h>

// Gives them to newFile, open for writing. What cannot be given is left:
// the content is what matters.
void GiveEarlierAttributes(HANDLE newFile, const BY_HANDLE_FILE_INFORMATION& earlier);

// Gives a new file, open for writing, what a file made by a program has
// (archive), in place of the hidden attribute of the temporary file it was
// written as. What cannot be given is left.
void GiveNewFileAttributes(HANDLE newFile);
