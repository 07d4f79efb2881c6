// COutputFile on Windows: a buffered stream over CWin32OutputFile, which
// puts the file in place (writer/win32/Win32OutputFile.cpp).

#include "writer/OutputFile.h"

#include <streambuf>

#include "writer/win32/Win32OutputFile.h"

namespace {

// Hands the stream's bytes to the output file in pieces of 64 KiB.
class COutputBuffer : public std::streambuf {
public:
    explicit COutputBuffer(CWin32OutputFile& output) : m_output(output) { Discard(); }

    // Forgets what is buffered and not yet handed over.
    void Discard() { setp(m_buffer, m_buffer + sizeof m_buffer); }

protected:
    int_type overflow(int_type ch) override
    {
        // Makes room first: when a byte comes after 65536 are buffered, those go out and ch starts
        // the next piece.
        if (sync() != 0)
            return traits_type::eof();
        // With eof there is no byte to store, only the flush.
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override
    {
        const bool bOk = m_output.Write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
        // Emptied even after a failed Write: the failure is told by the result, and those bytes
        // are not offered again.
        Discard();
        return bOk ? 0 : -1;
    }

private:
    CWin32OutputFile& m_output;
    char m_buffer[64 * 1024];
};

}  // namespace

class COutputFile::CImpl {
public:
    CImpl() : m_buffer(m_output), m_stream(&m_buffer) {}

    // Declared in order of use: the buffer refers to the output and the stream to the buffer, so
    // each outlives what depends on it.
    CWin32OutputFile m_output;
    COutputBuffer m_buffer;
    std::ostream m_stream;
};

COutputFile::COutputFile() : m_pImpl(std::make_unique<CImpl>()) {}
COutputFile::~COutputFile() = default;

bool COutputFile::Open(const std::string& path)
{
    // Bytes or an error state left from an earlier file would otherwise carry over into this one.
    m_pImpl->m_buffer.Discard();
    m_pImpl->m_stream.clear();
    return m_pImpl->m_output.Open(path);
}

std::ostream& COutputFile::Stream()
{
    return m_pImpl->m_stream;
}

bool COutputFile::Commit()
{
    // The tail still buffered must reach the output before it is committed.
    m_pImpl->m_buffer.pubsync();
    return m_pImpl->m_output.Commit();
}

void COutputFile::Abandon()
{
    m_pImpl->m_buffer.Discard();
    m_pImpl->m_output.Abandon();
}

const std::string& COutputFile::Error() const
{
    return m_pImpl->m_output.Error();
}

bool GetFileIdentity(const std::string& path, CFileIdentity& identity)
{
    return GetWin32FileIdentity(path, identity.nDevice, identity.nInode);
}

bool IsExistingFolder(const std::string& path)
{
    return IsExistingWin32Folder(path);
}
