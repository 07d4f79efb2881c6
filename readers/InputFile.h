#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fstream>
#endif

#include "text/SystemError.h"

// The longest line a reader takes; no plan comes near it. A longer line is
// refused with its number rather than read into memory.
constexpr std::size_t kMaxLineBytes = std::size_t(1) << 20;

// An input file opened for reading as bytes.
class CInputFile {
public:
    CInputFile();
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // Opens path, and only a regular file: a folder, a named pipe, a device
    // or a socket is refused without waiting for a writer, whatever the path
    // names by the time it is opened. On failure *pstrReason (when given) is
    // the system's text, such as "No such file or directory" or "Is a
    // directory", or "is a named pipe, not a file", "is not a regular file".
    bool Open(const std::string& path, std::string* pstrReason = nullptr);

    // The bytes; valid after Open returned true. A read error sets the
    // stream's bad state with errno set.
    std::istream& Stream();

private:
#ifdef _WIN32
    std::ifstream m_file;
#else
    std::unique_ptr<std::streambuf> m_pBuffer;
    std::istream m_stream{nullptr};
#endif
};

// The same as file.Open(path, pstrReason).
bool OpenInputFile(const std::string& path, CInputFile& file, std::string* pstrReason = nullptr);

// The text of a file as detection and the readers read it: the bytes as they
// are, or, for a file that begins with a UTF-16 byte-order mark (FF FE or FE
// FF), the same text as UTF-8 after a UTF-8 byte-order mark (EF BB BF), the
// bytes the file would have if saved as UTF-8 with a mark. UTF-16 is decoded
// a block at a time as the text is read, never the whole file at once.
class CInputText {
public:
    CInputText();
    ~CInputText();
    CInputText(const CInputText&) = delete;
    CInputText& operator=(const CInputText&) = delete;

    // Opens path as CInputFile does, then takes its text as Attach does.
    bool Open(const std::string& path, std::string* pstrReason = nullptr);

    // Takes the text from stream's current position; false, with
    // *pstrReason, when the stream cannot be read.
    bool Attach(std::istream& stream, std::string* pstrReason = nullptr);

    // The text; valid after Open or Attach returned true. It ends early where
    // UTF-16 stops decoding (Fault then says so).
    std::istream& Stream() { return *m_pStream; }

    // True when the text was decoded from UTF-16.
    bool WasUtf16() const;

    // The next line of the text, without its LF (a CR before it is kept), at
    // most kMaxLineBytes long; false at the end of the text, and when a line
    // is longer, the stream reports a read error or UTF-16 does not decode:
    // Fault then says why. The view is valid until the next call.
    bool ReadLine(std::string_view& line);

    // The number (from 1) of the line ReadLine returned last, or of the line
    // it stopped at on a fault.
    std::size_t LineNumber() const { return m_nLine; }

    // Why the text could not be read to its end, or empty when it could (so
    // far): "UTF-16 text that does not decode: an unpaired surrogate at byte
    // 14", "line 5 is over 1 MiB long; no plan has lines that long", or
    // ReadErrorReason's text.
    std::string Fault() const;

private:
    class CUtf16Decoder;

    CInputFile m_file;
    std::unique_ptr<CUtf16Decoder> m_pDecoder;
    std::unique_ptr<std::istream> m_pDecoded;
    std::istream* m_pStream = nullptr;
    std::string m_line;
    std::size_t m_nLine = 0;
    bool m_bOverlong = false;
    int m_nReadErrno = 0;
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

// Calls handleLine for every line of input with the line's index (every line
// counts, empty ones too) and its text: leading CR bytes skipped, then up to
// the next CR, a NUL byte or the end of the line. A last line without a line
// end counts like any other. Stops and returns false when handleLine does
// (which then gives its own reason), or when input meets a fault; *pstrReason
// (when given) then becomes input.Fault().
bool ForEachLineText(CInputText& input,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine,
                     std::string* pstrReason = nullptr);

// "read error", followed by the system's text for nError when that is not 0:
// "read error: Input/output error".
std::string ReadErrorReason(int nError);

// Stores strReason in *pstrReason when a place for it was given; false, for
// returning at once.
bool FailWithReason(std::string* pstrReason, std::string strReason);
