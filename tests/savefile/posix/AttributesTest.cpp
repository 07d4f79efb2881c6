// What a file keeps of its attributes when it is replaced or rewritten in
// place, and what a folder's own attributes allow.

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "OutputGuarantee.h"

namespace {

// Extended attributes and access lists stay with the file: copied to the new
// file before the rename, or kept by a rewrite in place when they cannot be.
class OutputAttributes : public OutputGuarantee {
protected:
    void SetUp() override
    {
        OutputGuarantee::SetUp();
        if (::access("/usr/bin/setfattr", X_OK) != 0 || ::access("/usr/bin/setfacl", X_OK) != 0)
            FAIL() << "setfattr and setfacl are needed (scripts/install-deps installs attr and acl)";
    }

    static bool Shell(const std::string& command)
    {
        return std::system(("/bin/sh -c '" + command + "' >/dev/null 2>&1").c_str()) == 0;
    }

    // getfattr's and getfacl's listing of path, for comparison.
    static std::string Attributes(const std::string& path)
    {
        CTempDir dir;
        std::system(("getfattr --absolute-names -d -m - " + path + " > " + dir.Path("a") + " 2>/dev/null").c_str());
        std::system(("getfacl --absolute-names --numeric -c " + path + " > " + dir.Path("b") + " 2>/dev/null").c_str());
        return ReadFileBytes(dir.Path("a")) + ReadFileBytes(dir.Path("b"));
    }

    // A plan with user.origin and an entry for a colleague (uid 65534),
    // converted onto under wrapper: the attributes are the same after.
    void Check(const std::vector<std::string>& wrapper, bool bSameInode)
    {
        const std::string output = m_dir.Path("plan.FP");
        WriteFileBytes(output, kEarlier);
        Chmod(output, 0640);
        ASSERT_TRUE(Shell("setfattr -n user.origin -v simulator " + output));
        ASSERT_TRUE(Shell("setfacl -m user:65534:rw " + output));
        const std::string before = Attributes(output);
        ASSERT_NE(before.find("user.origin=\"simulator\""), std::string::npos) << before;
        ASSERT_NE(before.find("user:65534:rw-"), std::string::npos) << before;
        const ino_t nInode = StateOf(output).nInode;

        CRunOptions options;
        options.wrapper = wrapper;
        const CConvertRun run = RunConvert({m_scene.input, output}, options);
        EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
        EXPECT_EQ(ReadFileBytes(output), m_strNew);
        EXPECT_EQ(Attributes(output), before);
        EXPECT_EQ(StateOf(output).nInode == nInode, bSameInode);

        // The colleague the access list names can still write the plan.
        if (::geteuid() == 0) {
            CRunOptions colleague;
            colleague.nUid = 65534;
            EXPECT_EQ(RunConvert({m_scene.input, output}, colleague).nExitStatus, 0);
        }
    }
};

TEST_F(OutputAttributes, AReplacedFileKeepsThem)
{
    Check({}, false);
}

TEST_F(OutputAttributes, WhenTheyCannotBeGivenTheFileIsRewrittenInPlace)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    if (kSanitizerRuntime)
        GTEST_SKIP() << "the sanitizer runtime's own system calls would meet the injected error";
    Check(Strace({"trace=fsetxattr", "inject=fsetxattr:error=EPERM"}), true);
}

TEST_F(OutputAttributes, AFoldersDefaultListIsNotForcedOnAFileThatHadNone)
{
    const std::string folder = m_dir.Path("shared");
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(Shell("setfacl -d -m user:65534:rwx " + folder));
    const std::string output = folder + "/plan.FP";
    WriteFileBytes(output, kEarlier);
    ASSERT_TRUE(Shell("setfacl -b " + output));
    const std::string before = Attributes(output);
    EXPECT_EQ(RunConvert({m_scene.input, output}).nExitStatus, 0);
    EXPECT_EQ(Attributes(output), before);
}

// A small ext4 image mounted through a loop device for the life of the
// object; only root can. Unmounted (which frees the loop device) at the end.
class CExt4Image {
public:
    CExt4Image(const std::string& image, std::string mountPoint) : m_mountPoint(std::move(mountPoint))
    {
        std::filesystem::create_directory(m_mountPoint);
        m_bMounted = ::geteuid() == 0
            && Run("truncate -s 8M '" + image + "' && mkfs.ext4 -q -F '" + image + "'")
            && Run("mount -o loop '" + image + "' '" + m_mountPoint + "'");
    }
    ~CExt4Image()
    {
        if (m_bMounted)
            ::umount(m_mountPoint.c_str());
    }
    CExt4Image(const CExt4Image&) = delete;
    CExt4Image& operator=(const CExt4Image&) = delete;

    bool Mounted() const { return m_bMounted; }
    static bool Run(const std::string& command)
    {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

private:
    std::string m_mountPoint;
    bool m_bMounted = false;
};

// An append-only folder (chattr +a) takes new names but lets none be renamed
// or removed: an existing file there is rewritten in place, and a new one is
// refused before any temporary file is made.
TEST_F(OutputGuarantee, AnAppendOnlyFolderHasItsFilesRewrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting an ext4 image needs root";
    CExt4Image image(m_dir.Path("ext4.img"), m_dir.Path("mnt"));
    if (!image.Mounted())
        GTEST_SKIP() << "an ext4 image could not be made and mounted here (mkfs.ext4, a loop device)";
    const std::string folder = m_dir.Path("mnt/out");
    std::filesystem::create_directory(folder);
    const std::string output = folder + "/plan.FP";
    WriteFileBytes(output, kEarlier);
    const ino_t nInode = StateOf(output).nInode;
    ASSERT_TRUE(CExt4Image::Run("chattr +a '" + folder + "'"));

    const CConvertRun existing = RunConvert({m_scene.input, output});
    EXPECT_EQ(existing.nExitStatus, 0) << existing.strErr;
    EXPECT_EQ(ReadFileBytes(output), m_strNew);
    EXPECT_EQ(StateOf(output).nInode, nInode);

    const CConvertRun fresh = RunConvert({m_scene.input, folder + "/new.FP"});
    EXPECT_EQ(fresh.nExitStatus, 2);
    EXPECT_NE(fresh.strErr.find("append-only"), std::string::npos) << fresh.strErr;
    EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"plan.FP"}) << "a temporary file was left";
    EXPECT_TRUE(CExt4Image::Run("chattr -a '" + folder + "'"));
}

}  // namespace
