#pragma once

#include <fstream>
#include <functional>
#include <sstream>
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

// The text of a file as detection and the readers read it: the bytes as they
// are, or, for a file that begins with a UTF-16 byte-order mark (FF FE or FE
// FF), the same text as UTF-8 after a UTF-8 byte-order mark (EF BB BF), the
// bytes the file would have if saved as UTF-8 with a mark.
class CInputText {
public:
    // Opens path as OpenInputFile does, then takes its text as Attach does.
    bool Open(const std::string& path, std::string* pstrReason = nullptr);

    // Takes the text from stream's current position. A stream that does not
    // begin with a UTF-16 mark is read directly from there; a UTF-16 one is
    // read whole and decoded. False, with *pstrReason, when the stream cannot
    // be read or its UTF-16 does not decode (an odd number of bytes, an
    // unpaired surrogate).
    bool Attach(std::istream& stream, std::string* pstrReason = nullptr);

    // The text; valid after Open or Attach returned true.
    std::istream& Stream() { return *m_pStream; }

    // True when the text was decoded from UTF-16.
    bool WasUtf16() const { return m_pStream == &m_decoded; }

private:
    std::ifstream m_file;
    std::istringstream m_decoded;
    std::istream* m_pStream = nullptr;
};

// UTF-16 text that begins with its byte-order mark as UTF-8 that begins with
// a UTF-8 byte-order mark. False, with why in *pstrReason, for text without a
// mark, an odd number of bytes or an unpaired surrogate:
//   UTF-16 text that does not decode: an unpaired surrogate at byte 14
bool DecodeUtf16(std::string_view bytes, std::string& utf8, std::string* pstrReason = nullptr);

// Appends what is left of stream to bytes. It is read in blocks, so that a
// read error sets the stream's bad state (through a stream buffer iterator it
// would escape as an exception); false, with ReadErrorReason's text, then.
bool AppendRemainingBytes(std::istream& stream, std::string& bytes, std::string* pstrReason = nullptr);

// True when bytes begin with a UTF-16 byte-order mark.
bool StartsWithUtf16Mark(std::string_view bytes);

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
