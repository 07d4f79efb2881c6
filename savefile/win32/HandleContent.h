#pragma once

// A Windows file handle as the shared EarlierContent piece reads and writes
// it (savefile/EarlierContent.h), and the temporary file it keeps a large
// earlier content in. Reads, writes, cutting and flushing go through
// WindowsCalls(), as the rest of the output module's calls do.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "savefile/EarlierContent.h"

// An open file (owned: closed when the object goes).
class CHandleContent : public IFileContent {
public:
    explicit CHandleContent(HANDLE handle, bool bOwned = false) : m_handle(handle), m_bOwned(bOwned) {}
    ~CHandleContent() override;
    CHandleContent(const CHandleContent&) = delete;
    CHandleContent& operator=(const CHandleContent&) = delete;

    bool ReadAt(std::uint64_t nOffset, char* p, std::size_t nSize, std::size_t& nRead, unsigned long& nError) override;
    bool WriteAt(std::uint64_t nOffset, std::string_view data, unsigned long& nError) override;
    bool GetSize(std::uint64_t& nSize, unsigned long& nError) override;
    bool Truncate(std::uint64_t nSize, unsigned long& nError) override;
    bool Sync(unsigned long& nError) override;

private:
    HANDLE m_handle;
    bool m_bOwned;
};

// An unnamed temporary file in the user's temporary folder, gone when closed:
// CEarlierContent's CMakeAside.
std::unique_ptr<IFileContent> MakeEarlierContentAside(std::string& strWhere, unsigned long& nError);
