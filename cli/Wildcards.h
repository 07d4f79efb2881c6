#pragma once

#include <string>
#include <string_view>
#include <vector>

// Input arguments with wildcards, on Windows, where programs expand them
// themselves (the command prompt passes "*.pln" on as it is).

// Whether path asks for files by a pattern: it holds "*" or "?", which no
// Windows file name holds (the prefix of "\\?\C:\plans\a.pln" aside).
bool HasWildcards(std::string_view path);

// The files that the last part of strPattern matches as Windows matches
// names: without case, "*" any run of characters, "?" one character. Each
// is named as the folder part of strPattern is written, followed by the
// file's name ("..\plans\*.pln" -> "..\plans\EGLL-LFPG.pln"), and sorted by
// name without case. Folders, hidden and system files are left out, as the
// command prompt's own commands leave them out. Empty when nothing matches,
// also when the folder part holds a wildcard or is not there.
std::vector<std::string> ExpandWildcards(const std::string& strPattern);
