/*
 * Checks CEarlierContent, which keeps a file's content before a rewrite and puts it back
 * afterwards, on files held in memory. A test calls Keep, changes the file through WriteAt and
 * Truncate as a rewrite would, then calls Restore with the number of leading bytes the rewrite may
 * have touched. The fake file's limits and counters show which calls were made, and its error
 * numbers must come back through Error. A maker function supplies the second file that takes a
 * content above the memory limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "savefile/EarlierContent.h"

namespace {

// A file in memory; writes past nSizeLimit fail (as a limit on file size
// makes them), and a failing call can be chosen.
class CMemoryFile : public IFileContent {
public:
    explicit CMemoryFile(std::string content = {}) : m_content(std::move(content)) {}

    bool ReadAt(std::uint64_t nOffset, char* p, std::size_t nSize, std::size_t& nRead, unsigned long& nError) override
    {
        if (m_bFailRead)
            return (nError = 5), false;
        // string::copy throws for a start past the end, so the offset is clamped: offset 12 in 10
        // bytes reads 0 bytes and succeeds.
        const std::size_t nStart = std::min<std::size_t>(nOffset, m_content.size());
        nRead = m_content.copy(p, nSize, nStart);
        return true;
    }
    bool WriteAt(std::uint64_t nOffset, std::string_view data, unsigned long& nError) override
    {
        // A write is refused whole, never cut short. Ending exactly at the limit is allowed: with
        // 1000, a write of 1000 bytes at 0 passes and one of 4 bytes at 1000 fails.
        if (nOffset + data.size() > m_nSizeLimit)
            return (nError = 27), false;
        m_nWrites += data.empty() ? 0 : 1;
        // The string must grow first, because replace throws for a start past the end; a gap is
        // filled with zero bytes.
        if (m_content.size() < nOffset + data.size())
            m_content.resize(nOffset + data.size());
        m_content.replace(nOffset, data.size(), data);
        return true;
    }
    bool GetSize(std::uint64_t& nSize, unsigned long&) override
    {
        nSize = m_content.size();
        return true;
    }
    bool Truncate(std::uint64_t nSize, unsigned long& nError) override
    {
        // Only the size asked for counts, so even truncating a file to the size it already has
        // fails when that is above the limit.
        if (nSize > m_nSizeLimit)
            return (nError = 27), false;
        m_content.resize(nSize);
        return true;
    }
    bool Sync(unsigned long&) override
    {
        ++m_nSyncs;
        return true;
    }

    std::string m_content;
    std::uint64_t m_nSizeLimit = UINT64_MAX;
    bool m_bFailRead = false;
    int m_nWrites = 0;
    int m_nSyncs = 0;
};

// The letters repeat every 26 bytes (a, h, o, v, c, ...), so a block put back at a wrong offset
// shows unless it is off by a multiple of 26. A shorter result is always the beginning of a longer
// one.
std::string Bytes(std::size_t nSize)
{
    std::string text(nSize, '\0');
    for (std::size_t i = 0; i < nSize; ++i)
        text[i] = static_cast<char>('a' + i * 7 % 26);
    return text;
}

struct CAsideCount {
    int nMade = 0;
    // The function holds a pointer to this object, which must therefore outlive the
    // CEarlierContent it is given to.
    CEarlierContent::CMakeAside Maker()
    {
        return [this](std::string&, unsigned long&) {
            ++nMade;
            return std::make_unique<CMemoryFile>();
        };
    }
};

}  // namespace

TEST(EarlierContent, RestoresWhatARewriteChanged)
{
    struct CRow {
        const char* name;
        std::size_t nEarlier;
        std::string newContent;
        std::uint64_t nMemoryLimit;
        bool bAside;
    };
    const CRow rows[] = {
        {.name = "shorter new content, in memory", .nEarlier = 1000, .newContent = "new", .nMemoryLimit = 4096, .bAside = false},
        {.name = "longer new content, in memory", .nEarlier = 10, .newContent = Bytes(5000), .nMemoryLimit = 4096, .bAside = false},
        {.name = "earlier content over the memory limit", .nEarlier = 200000, .newContent = "x", .nMemoryLimit = 4096, .bAside = true},
        {.name = "an empty earlier file", .nEarlier = 0, .newContent = "content", .nMemoryLimit = 4096, .bAside = false},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string earlier = Bytes(row.nEarlier);
        CMemoryFile file(earlier);
        CAsideCount aside;
        CEarlierContent content(aside.Maker(), row.nMemoryLimit);
        ASSERT_TRUE(content.Keep(file, earlier.size())) << content.What();
        EXPECT_EQ(content.Size(), earlier.size());
        EXPECT_EQ(aside.nMade, row.bAside ? 1 : 0);

        unsigned long nError = 0;
        ASSERT_TRUE(file.WriteAt(0, row.newContent, nError));
        ASSERT_TRUE(file.Truncate(row.newContent.size(), nError));
        // Restore learns only the new length. In the first row that is 3, yet bytes 3 to 999 were
        // cut off by Truncate and must come back too.
        ASSERT_TRUE(content.Restore(file, row.newContent.size())) << content.What();
        EXPECT_EQ(file.m_content, earlier);
        EXPECT_EQ(file.m_nSyncs, 1);
    }
}

// A rewrite stopped by a limit on file size changed only what lies below
// the limit: writing that back succeeds although the file is larger.
TEST(EarlierContent, RestoresAFileLargerThanTheSizeLimit)
{
    const std::string earlier = Bytes(3000);
    CMemoryFile file(earlier);
    CEarlierContent content(nullptr, 4096);
    ASSERT_TRUE(content.Keep(file, earlier.size()));
    // Lowered only after Keep, so the file already has 3000 bytes when the limit becomes 1000.
    file.m_nSizeLimit = 1000;
    unsigned long nError = 0;
    EXPECT_TRUE(file.WriteAt(0, Bytes(1000).replace(0, 3, "new"), nError));
    EXPECT_FALSE(file.WriteAt(1000, "more", nError));

    // Only the first 1000 bytes differ; writing anything beyond them would be refused.
    EXPECT_TRUE(content.Restore(file, 1000)) << content.What();
    EXPECT_EQ(file.m_content, earlier);
}

TEST(EarlierContent, AFileNeverChangedIsNotWritten)
{
    CMemoryFile file(Bytes(100));
    CEarlierContent content(nullptr);
    ASSERT_TRUE(content.Keep(file, 100));
    ASSERT_TRUE(content.Restore(file, 0));
    EXPECT_EQ(file.m_nWrites, 0);
    EXPECT_EQ(file.m_content, Bytes(100));
}

TEST(EarlierContent, SaysWhatFailed)
{
    {
        SCOPED_TRACE("the file cannot be read");
        CMemoryFile file(Bytes(10));
        file.m_bFailRead = true;
        CEarlierContent content(nullptr);
        EXPECT_FALSE(content.Keep(file, 10));
        EXPECT_EQ(content.What(), "cannot read the earlier content");
        EXPECT_EQ(content.Error(), 5u);
    }
    {
        SCOPED_TRACE("no temporary file for a large content");
        CMemoryFile file(Bytes(100));
        // 100 bytes against a limit of 10 make Keep ask for a file. The null result is the
        // failure, and the place and error set here must reach What and Error.
        CEarlierContent content(
            [](std::string& strWhere, unsigned long& nError) {
                strWhere = "/scratch";
                nError = 28;
                return std::unique_ptr<IFileContent>();
            },
            10);
        EXPECT_FALSE(content.Keep(file, 100));
        EXPECT_EQ(content.What(), "cannot keep the earlier content in /scratch");
        EXPECT_EQ(content.Error(), 28u);
    }
    {
        SCOPED_TRACE("the content cannot be written back");
        CMemoryFile file(Bytes(100));
        CEarlierContent content(nullptr);
        ASSERT_TRUE(content.Keep(file, 100));
        file.m_nSizeLimit = 50;
        EXPECT_FALSE(content.Restore(file, 100));
        EXPECT_EQ(content.What(), "the earlier content could not be written back");
        EXPECT_EQ(content.Error(), 27u);
    }
    {
        SCOPED_TRACE("nothing was kept");
        CMemoryFile file(Bytes(10));
        CEarlierContent content(nullptr);
        // Without a Keep before it, Restore must fail rather than take the earlier content to be
        // empty.
        EXPECT_FALSE(content.Restore(file, 10));
    }
}
