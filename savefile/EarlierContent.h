#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The content a file held before it is rewritten in place, kept aside so that
// it can be written back. One copy for every platform: the platform supplies
// the reads and writes over its open file (IFileContent) and, for content
// too large to keep in memory, an unnamed temporary file to keep it in.
//
// The promise: once Keep() has succeeded, Restore() puts the file back as it
// was, byte for byte and length, synced, or says why it could not. Neither
// throws: memory that cannot be had sends the content to the temporary file,
// and only when that cannot be had either is it a failure ("out of memory").
// On failure, What() says what failed and Error() gives the platform's error
// code for it (errno on POSIX, GetLastError() on Windows; 0 for none).

// An open file as the platform reads and writes it, at explicit offsets.
// Error codes are the platform's own.
class IFileContent {
public:
    virtual ~IFileContent() = default;
    // Up to nSize bytes at nOffset into p; nRead is 0 at the end of the file.
    virtual bool ReadAt(std::uint64_t nOffset, char* p, std::size_t nSize, std::size_t& nRead,
                        unsigned long& nError) = 0;
    // All of data at nOffset, or false.
    virtual bool WriteAt(std::uint64_t nOffset, std::string_view data, unsigned long& nError) = 0;
    virtual bool GetSize(std::uint64_t& nSize, unsigned long& nError) = 0;
    virtual bool Truncate(std::uint64_t nSize, unsigned long& nError) = 0;
    virtual bool Sync(unsigned long& nError) = 0;
};

class CEarlierContent {
public:
    // An unnamed temporary file, gone when closed; strWhere names its folder
    // for the message when it cannot be made. Null, with nError, on failure.
    using CMakeAside = std::function<std::unique_ptr<IFileContent>(std::string& strWhere, unsigned long& nError)>;

    // Content up to nMemoryLimit bytes is kept in memory.
    static constexpr std::uint64_t kMemoryLimit = 32 * 1024 * 1024;

    explicit CEarlierContent(CMakeAside makeAside, std::uint64_t nMemoryLimit = kMemoryLimit);
    ~CEarlierContent();
    CEarlierContent(const CEarlierContent&) = delete;
    CEarlierContent& operator=(const CEarlierContent&) = delete;

    // Reads the file whole, from its start; nSizeHint is the size it was
    // seen to have (it chooses between memory and the temporary file).
    bool Keep(IFileContent& file, std::uint64_t nSizeHint);

    // Writes the earlier content back. Only the bytes below nChangedUpTo
    // (the end of what was written) and those past the file's present length
    // can differ from it; the length is put back when it differs. Bytes that
    // were never changed are not written, so a limit on file size that
    // stopped the rewrite cannot stop the restore.
    bool Restore(IFileContent& file, std::uint64_t nChangedUpTo);

    // Lets go of the kept content (the rewrite is complete).
    void Drop();

    std::uint64_t Size() const { return m_nSize; }
    const std::string& What() const { return m_strWhat; }
    unsigned long Error() const { return m_nError; }

private:
    bool Fail(std::string strWhat, unsigned long nError);
    bool KeepInMemory(IFileContent& file, std::uint64_t nSizeHint, bool& bNoMemory);
    bool KeepAside(IFileContent& file);
    bool Copy(IFileContent& from, IFileContent* pTo, std::uint64_t nUpTo, bool bIntoMemory);

    CMakeAside m_makeAside;
    std::uint64_t m_nMemoryLimit;
    std::string m_strMemory;                // the content in memory,
    std::unique_ptr<IFileContent> m_pAside;  // or in a temporary file
    std::uint64_t m_nSize = 0;
    bool m_bKept = false;
    std::string m_strWhat;
    unsigned long m_nError = 0;
};
