#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <string_view>

// Opens path for reading as bytes. Fails for a path that cannot be opened, for
// a directory, which the C++ library would otherwise "open" as an empty file,
// and for a named pipe, whose opening would block until a writer came.
bool OpenInputFile(const std::string& path, std::ifstream& file);

// Calls handleLine for every line of stream, whatever its length, with the
// line's index (every line counts, empty ones too) and its text: leading CR
// bytes skipped, then up to the next CR, a NUL byte or the end of the line.
// A last line without a line end counts like any other. Stops and returns
// false when handleLine does, or when the stream reports a read error.
bool ForEachLineText(std::istream& stream,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine);
