// Keeping a file's earlier content aside while it is rewritten in place, and
// writing it back. Nothing here knows the platform: reads and writes go
// through IFileContent.

#include "savefile/EarlierContent.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

CEarlierContent::CEarlierContent(CMakeAside makeAside, std::uint64_t nMemoryLimit)
    : m_makeAside(std::move(makeAside)), m_nMemoryLimit(nMemoryLimit)
{
}

CEarlierContent::~CEarlierContent() = default;

bool CEarlierContent::Fail(std::string strWhat, unsigned long nError)
{
    m_strWhat = std::move(strWhat);
    m_nError = nError;
    return false;
}

bool CEarlierContent::Keep(IFileContent& file, std::uint64_t nSizeHint)
{
    Drop();
    if (nSizeHint <= m_nMemoryLimit) {
        bool bNoMemory = false;
        if (KeepInMemory(file, nSizeHint, bNoMemory))
            return m_bKept = true;
        if (!bNoMemory)
            return false;
        // Memory ran short: the temporary file holds it as well.
        Drop();
    }
    return m_bKept = KeepAside(file);
}

bool CEarlierContent::KeepInMemory(IFileContent& file, std::uint64_t nSizeHint, bool& bNoMemory)
{
    try {
        m_strMemory.reserve(static_cast<std::size_t>(nSizeHint));
        return Copy(file, nullptr, UINT64_MAX, true);
    } catch (const std::bad_alloc&) {
        bNoMemory = true;
        return Fail("out of memory", 0);
    }
}

bool CEarlierContent::KeepAside(IFileContent& file)
{
    std::string strWhere;
    unsigned long nError = 0;
    try {
        m_pAside = m_makeAside ? m_makeAside(strWhere, nError) : nullptr;
    } catch (const std::bad_alloc&) {
        return Fail("out of memory", 0);
    }
    if (!m_pAside)
        return Fail(strWhere.empty() ? "cannot keep the earlier content aside"
                                     : "cannot keep the earlier content in " + strWhere,
                    nError);
    return Copy(file, m_pAside.get(), UINT64_MAX, false);
}

// Copies from the start of from, up to nUpTo bytes: into memory (Keep), into
// pTo (Keep aside) or, when from is the temporary file, back into pTo
// (Restore). m_nSize counts what was kept.
bool CEarlierContent::Copy(IFileContent& from, IFileContent* pTo, std::uint64_t nUpTo, bool bIntoMemory)
{
    const bool bKeeping = bIntoMemory || pTo == m_pAside.get();
    std::array<char, kChunk> chunk;
    for (std::uint64_t nOffset = 0; nOffset < nUpTo;) {
        const std::size_t nWant = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, nUpTo - nOffset));
        std::size_t nRead = 0;
        unsigned long nError = 0;
        if (!from.ReadAt(nOffset, chunk.data(), nWant, nRead, nError))
            return Fail(bKeeping ? "cannot read the earlier content" : "the earlier content could not be written back",
                        nError);
        if (nRead == 0) {
            if (bKeeping)
                break;
            // The temporary file is shorter than what it was given.
            return Fail("the earlier content could not be written back", 0);
        }
        const std::string_view piece(chunk.data(), nRead);
        if (bIntoMemory)
            m_strMemory.append(piece);
        else if (!pTo->WriteAt(nOffset, piece, nError))
            return Fail(bKeeping ? "cannot keep the earlier content" : "the earlier content could not be written back",
                        nError);
        nOffset += nRead;
        if (bKeeping)
            m_nSize = nOffset;
    }
    return true;
}

bool CEarlierContent::Restore(IFileContent& file, std::uint64_t nChangedUpTo)
{
    if (!m_bKept)
        return Fail("the earlier content could not be written back", 0);
    unsigned long nError = 0;
    std::uint64_t nNow = 0;
    if (!file.GetSize(nNow, nError))
        return Fail("the earlier content could not be written back", nError);
    // A file cut shorter lost its end too: then all of it goes back.
    const std::uint64_t nUpTo = nNow < m_nSize ? m_nSize : std::min(nChangedUpTo, m_nSize);
    if (m_pAside) {
        if (!Copy(*m_pAside, &file, nUpTo, false))
            return false;
    } else if (!file.WriteAt(0, std::string_view(m_strMemory).substr(0, static_cast<std::size_t>(nUpTo)), nError)) {
        return Fail("the earlier content could not be written back", nError);
    }
    if (nNow > m_nSize && !file.Truncate(m_nSize, nError))
        return Fail("the earlier content could not be written back", nError);
    if (!file.Sync(nError))
        return Fail("the earlier content could not be written back", nError);
    return true;
}

void CEarlierContent::Drop()
{
    std::string().swap(m_strMemory);
    m_pAside.reset();
    m_nSize = 0;
    m_bKept = false;
}
