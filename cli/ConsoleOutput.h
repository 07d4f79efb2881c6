#pragma once

#include <cstdio>
#include <string_view>

// Writes text (UTF-8, lines ending in LF) to stream, standard output or
// standard error. Where the stream is a Windows console, it goes there as
// UTF-16 through WriteConsoleW, so that names beyond ASCII show right
// whatever the console's code page; what the stream held is flushed first.
// To a file or a pipe, and on other systems, the bytes go through the C
// stream as they are (on Windows in text mode: LF becomes CR LF).
// False, with errno set, when not all of it could be written.
bool WriteText(std::FILE* stream, std::string_view text);
