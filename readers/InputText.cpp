/*
 * Turns a byte stream into UTF-8 text and hands it out line by line. Attach looks for a UTF-16
 * mark and points m_pStream either at the caller's stream or at one that decodes it; ReadLine then
 * draws from m_pStream. Failures stay recorded in the members, so a false from ReadLine can mean
 * the end or a fault, and ForEachLineText asks Fault which it was.
 */
#include "readers/InputText.h"

#include <cerrno>
#include <ios>

#include "readers/Reason.h"
#include "readers/Utf16Text.h"

// Defined here because destroying the unique_ptr to CUtf16Decoder needs the complete type, which
// the header only declares.
CInputText::CInputText() = default;
CInputText::~CInputText() = default;

bool CInputText::Open(const std::string& path, std::string* pstrReason)
{
    return m_file.Open(path, pstrReason) && Attach(m_file.Stream(), pstrReason);
}

bool CInputText::Attach(std::istream& stream, std::string* pstrReason)
{
    // Two bytes are needed to see a mark; only the first is ever given back,
    // which every stream allows.
    errno = 0;
    // On an empty stream this is EOF, which matches neither mark byte, so Attach succeeds and the
    // first ReadLine returns false.
    const int first = stream.peek();
    bool bMark = false;
    if (first == 0xFF || first == 0xFE) {
        stream.get();
        const int second = stream.peek();
        bMark = second == (first == 0xFF ? 0xFE : 0xFF);
        if (bMark)
            stream.get();
        else if (!stream.bad())
            stream.unget();
    }
    if (stream.bad())
        return FailWithReason(pstrReason, ReadErrorReason(errno));
    if (!bMark) {
        // Only the address is kept, so the caller's stream must outlive the reading.
        m_pStream = &stream;
        return true;
    }
    m_pDecoder = std::make_unique<CUtf16Decoder>(stream, first == 0xFF);
    m_pDecoded = std::make_unique<std::istream>(m_pDecoder.get());
    m_pStream = m_pDecoded.get();
    return true;
}

bool CInputText::WasUtf16() const
{
    return m_pDecoder != nullptr;
}

bool CInputText::ReadLine(std::string_view& line)
{
    // Faults are final: once one is recorded, no later call reads on.
    if (!m_pStream || m_bOverlong || m_nReadErrno != 0 || !Fault().empty())
        return false;
    std::istream& stream = *m_pStream;
    if (!stream.good())
        return false;
    ++m_nLine;
    m_line.clear();
    // In pieces, so that the line takes only the memory it needs.
    char piece[4096];
    for (;;) {
        errno = 0;
        stream.getline(piece, sizeof piece);
        // gcount includes the LF that getline removes: "abc\n" gives 4, of which 3 are kept.
        // Counting this way also keeps NUL bytes inside a line.
        const auto nCount = static_cast<std::size_t>(stream.gcount());
        if (stream.bad()) {
            // -1 records an error that left errno at 0; Fault then gives no system text.
            m_nReadErrno = errno != 0 ? errno : -1;
            return false;
        }
        const bool bPieceFull = stream.fail() && !stream.eof();
        const bool bLineEnd = !stream.fail() && !stream.eof();
        m_line.append(piece, bLineEnd ? nCount - 1 : nCount);
        if (m_line.size() > kMaxLineBytes) {
            m_bOverlong = true;
            return false;
        }
        if (!bPieceFull)
            break;
        // A full piece (4095 bytes without an LF) sets failbit, which would make the next getline
        // read nothing.
        stream.clear(stream.rdstate() & ~std::ios::failbit);
    }
    // Where UTF-16 stops decoding, the text in hand may be cut anywhere.
    if (!Fault().empty())
        return false;
    if (stream.fail() && m_line.empty()) {
        --m_nLine;  // the end of the text: no line there
        return false;
    }
    line = m_line;
    return true;
}

std::string CInputText::Fault() const
{
    if (m_pDecoder && !m_pDecoder->Fault().empty())
        return m_pDecoder->Fault();
    if (m_bOverlong)
        return "line " + std::to_string(m_nLine) + " is over 1 MiB long; no plan has lines that long";
    // The bad() test also catches errors met by reading Stream() directly.
    if (m_nReadErrno != 0 || (m_pStream && m_pStream->bad()))
        return ReadErrorReason(m_nReadErrno > 0 ? m_nReadErrno : 0);
    return {};
}

bool ForEachLineText(CInputText& input,
                     const std::function<bool(std::size_t nLine, std::string_view text)>& handleLine,
                     std::string* pstrReason)
{
    for (std::string_view text; input.ReadLine(text);) {
        // "\r\rA=1\rB" becomes "A=1". A line of CRs alone becomes empty but is still handed on.
        text = text.substr(0, text.find('\0'));
        const std::size_t start = text.find_first_not_of('\r');
        text = start == std::string_view::npos ? std::string_view() : text.substr(start);
        text = text.substr(0, text.find('\r'));
        if (!handleLine(input.LineNumber(), text))
            return false;
    }
    const std::string strFault = input.Fault();
    return strFault.empty() || FailWithReason(pstrReason, strFault);
}
