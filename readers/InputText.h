#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "readers/InputFile.h"

class CUtf16Decoder;

// The longest line a reader takes; no plan comes near it. A longer line is
// refused with its number rather than read into memory.
constexpr std::size_t kMaxLineBytes = std::size_t(1) << 20;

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
    CInputFile m_file;
    std::unique_ptr<CUtf16Decoder> m_pDecoder;
    std::unique_ptr<std::istream> m_pDecoded;
    std::istream* m_pStream = nullptr;
    std::string m_line;
    std::size_t m_nLine = 0;
    bool m_bOverlong = false;
    int m_nReadErrno = 0;
};

// Calls handleLine for every line of input with the line's number (from 1, as
// LineNumber counts; every line counts, empty ones too) and its text: leading
// CR bytes skipped, then up to the next CR, a NUL byte or the end of the line.
// A last line without a line end counts like any other. Stops and returns
// false when handleLine does (which then gives its own reason), or when input
// meets a fault; *pstrReason (when given) then becomes input.Fault().
bool ForEachLineText(CInputText& input,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine,
                     std::string* pstrReason = nullptr);
