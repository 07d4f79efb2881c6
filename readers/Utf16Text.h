#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

// UTF-16 text that begins with its byte-order mark as UTF-8 that begins with
// a UTF-8 byte-order mark. False, with why in *pstrReason, for text without a
// mark, an odd number of bytes or an unpaired surrogate:
//   UTF-16 text that does not decode: an unpaired surrogate at byte 14
bool DecodeUtf16(std::string_view bytes, std::string& utf8, std::string* pstrReason = nullptr);

// True when bytes begin with a UTF-16 byte-order mark.
bool StartsWithUtf16Mark(std::string_view bytes);

// UTF-16 from a source stream as UTF-8, a block at a time, after a UTF-8
// byte-order mark. Where the UTF-16 stops decoding the text ends, and Fault
// says why; it is known as soon as the block holding the fault is read.
class CUtf16Decoder : public std::streambuf {
public:
    CUtf16Decoder(std::istream& source, bool bLittleEndian);

    const std::string& Fault() const { return m_strFault; }

protected:
    int_type underflow() override;

private:
    void DecodeBlock();
    void Stop(std::string strReason);

    std::istream& m_source;
    const bool m_bLittleEndian;
    std::string m_bytes;        // read, not decoded yet: at most a unit and a half
    std::size_t m_nOffset = 2;  // of m_bytes[0] in the file, after the mark
    std::string m_text;
    bool m_bEnd = false;
    std::string m_strFault;
};
