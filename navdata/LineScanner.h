#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads a text file line by line in large blocks, without a copy per line:
// the navigation data files are up to a few hundred megabytes. A file that
// starts with gzip's magic bytes is decompressed on the way (when this build
// has zlib). Lines end with LF or CR LF; the last line may lack its end.
class CLineScanner {
public:
    CLineScanner();
    ~CLineScanner();
    CLineScanner(const CLineScanner&) = delete;
    CLineScanner& operator=(const CLineScanner&) = delete;

    // Opens strPath (UTF-8). False with why in *pstrReason: "cannot open
    // /x/earth_fix.dat: No such file or directory", or "compressed data is
    // not supported in this build" for a gzip file without zlib.
    bool Open(const std::string& strPath, std::string* pstrReason);

    // True when the open file is gzip-compressed.
    bool IsCompressed() const { return m_pGz != nullptr; }

    // Continues from a line that starts at byte nOffset (of the decompressed
    // text), numbered nLine. False when the file cannot be positioned there.
    bool SeekTo(std::uint64_t nOffset, long nLine);

    // The next line, without its end; valid until the next call. False at the
    // end of the file or on a read error (then Failed() is true).
    bool NextLine(std::string_view& line);

    // Where the line last returned starts, and its number (from 1).
    std::uint64_t LineOffset() const { return m_nLineOffset; }
    long LineNumber() const { return m_nLine; }

    bool Failed() const { return m_bFailed; }

private:
    bool FillBuffer();
    long ReadBytes(char* pBuffer, std::size_t nSize);

    std::FILE* m_pFile = nullptr;
    void* m_pGz = nullptr;  // gzFile when compressed
    std::vector<char> m_buffer;
    std::size_t m_nStart = 0;  // first unread byte in m_buffer
    std::size_t m_nEnd = 0;    // end of the valid bytes in m_buffer
    std::uint64_t m_nBufferOffset = 0;  // file offset of m_buffer[0]
    std::uint64_t m_nLineOffset = 0;
    long m_nLine = 0;
    bool m_bEof = false;
    bool m_bFailed = false;
};

// The file's size and modification time, for noticing a changed file. False
// when the file cannot be examined.
bool ReadFileStamp(const std::string& strPath, std::uint64_t& nSize, std::int64_t& nModified);

// Opens a file for reading or writing by its UTF-8 path, as fopen's modes.
std::FILE* OpenFileUtf8(const std::string& strPath, const char* pszMode);
