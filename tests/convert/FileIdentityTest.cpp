/*
 * Makes several names for one file and a second file with the same bytes, then compares the
 * identities GetFileIdentity returns, directly and through a CFileIdentitySet. A name that reaches
 * nothing must give an empty optional, not an identity of its own. Each test works in its own
 * CTempDir.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "TestFiles.h"
#include "convert/FileIdentity.h"
#include "text/PathText.h"

// A batch refuses an output that an earlier input wrote by the identity of
// the file its name reaches: every other name of that file must give the same
// identity, and another file never.
TEST(FileIdentity, NamesOfOneFileAreOneFileAndOthersAreNot)
{
    CTempDir dir;
    WriteFileBytes(dir.Path("a.FP"), "a");
    // The same byte as in a.FP, so an identity made from the contents would wrongly match.
    WriteFileBytes(dir.Path("b.FP"), "a");
    // Needed for "sub/../a.FP" to resolve, and a row of its own: a folder has an identity too,
    // unlike a.FP's.
    std::filesystem::create_directory(PathOf(dir.Path("sub")));
    std::filesystem::create_hard_link(PathOf(dir.Path("a.FP")), PathOf(dir.Path("hard link to a.FP")));
    const std::optional<CFileIdentity> a = GetFileIdentity(dir.Path("a.FP"));
    ASSERT_TRUE(a.has_value());

    struct CName {
        const char* pszName;
        bool bSameAsA;
    };
    const CName names[] = {
        {.pszName = "hard link to a.FP", .bSameAsA = true},
        {.pszName = "./a.FP", .bSameAsA = true},
        {.pszName = "sub/../a.FP", .bSameAsA = true},
        {.pszName = "b.FP", .bSameAsA = false},
        {.pszName = "sub", .bSameAsA = false},
    };
    CFileIdentitySet set{*a};
    for (const CName& name : names) {
        SCOPED_TRACE(name.pszName);
        const std::optional<CFileIdentity> identity = GetFileIdentity(dir.Path(name.pszName));
        ASSERT_TRUE(identity.has_value());
        EXPECT_EQ(*identity == *a, name.bSameAsA);
        EXPECT_EQ(set.contains(*identity), name.bSameAsA);
    }
    EXPECT_FALSE(GetFileIdentity(dir.Path("missing.FP")).has_value());
}

#ifndef _WIN32
TEST(FileIdentity, ASymbolicLinkIsTheFileItNames)
{
    CTempDir dir;
    WriteFileBytes(dir.Path("a.FP"), "a");
    // A relative target is resolved from the link's own folder, so "a.FP" is the one beside it.
    std::filesystem::create_symlink("a.FP", dir.Path("link.FP"));
    std::filesystem::create_symlink("missing.FP", dir.Path("dangling.FP"));
    EXPECT_EQ(GetFileIdentity(dir.Path("link.FP")), GetFileIdentity(dir.Path("a.FP")));
    EXPECT_FALSE(GetFileIdentity(dir.Path("dangling.FP")).has_value());
}
#endif
