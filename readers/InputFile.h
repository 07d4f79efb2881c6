#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "model/SystemError.h"

// Opens path for reading as bytes. Fails for a path that cannot be opened, for
// a directory, which the C++ library would otherwise "open" as an empty file,
// and for a named pipe, whose opening would block until a writer came. On
// failure *pstrReason (when given) becomes the system's text for the error,
// such as "No such file or directory" or "Is a directory", or "is a named
// pipe, not a file".
bool OpenInputFile(const std::string& path, std::ifstream& file, std::string* pstrReason = nullptr);

// Calls handleLine for every line of stream, whatever its length, with the
// line's index (every line counts, empty ones too) and its text: leading CR
// bytes skipped, then up to the next CR, a NUL byte or the end of the line.
// A last line without a line end counts like any other. Stops and returns
// false when handleLine does (which then gives its own reason), or when the
// stream reports a read error; *pstrReason (when given) then becomes
// ReadErrorReason's text.
bool ForEachLineText(std::istream& stream,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine,
                     std::string* pstrReason = nullptr);

// "read error", followed by the system's text for nError when that is not 0:
// "read error: Input/output error".
std::string ReadErrorReason(int nError);


// Stores strReason in *pstrReason when a place for it was given; false, for
// returning at once.
bool FailWithReason(std::string* pstrReason, std::string strReason);
