#pragma once

#include <atomic>
#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#ifdef _WIN32
#include <fstream>
#endif

#include "text/SystemError.h"

// The size of the blocks a file is read in.
constexpr std::size_t kReadBlock = 1 << 16;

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

// What is left of a stream, read through a flag that stops it: once bStop is
// true, no further block is read and the stream reports a read error (its bad
// state, errno ECANCELED), so that any reader stops within a block
// (kReadBlock) of where it is. Positions (seekg, tellg) and in_avail are the
// stream's. For a read on a worker that a newer one makes useless.
class CStoppableInput {
public:
    CStoppableInput(std::istream& stream, const std::atomic<bool>& bStop);
    ~CStoppableInput();
    CStoppableInput(const CStoppableInput&) = delete;
    CStoppableInput& operator=(const CStoppableInput&) = delete;

    std::istream& Stream() { return m_stream; }

private:
    std::unique_ptr<std::streambuf> m_pBuffer;
    std::istream m_stream{nullptr};
};

// Appends what is left of stream to bytes, read straight into them: in one
// piece when the stream knows how much is left (in_avail, as a CInputFile
// does), with a little room to spare after it. It is read with
// istream::read, so that a read error sets the stream's bad state (through a
// stream buffer iterator it would escape as an exception); false, with
// ReadErrorReason's text, then. At most nMaxBytes + 1 bytes are appended, so
// that a caller with a limit can tell a stream longer than it without
// reading the rest.
bool AppendRemainingBytes(std::istream& stream, std::string& bytes, std::string* pstrReason = nullptr,
                          std::size_t nMaxBytes = std::size_t(-1) - 1);

// "read error", followed by the system's text for nError when that is not 0:
// "read error: Input/output error".
std::string ReadErrorReason(int nError);
