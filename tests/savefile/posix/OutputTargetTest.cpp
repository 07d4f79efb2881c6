// What the output path names: links followed (and, in a shared sticky
// folder, refused), folders, descriptors, a folder beyond PATH_MAX, a path
// that cannot be looked at.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "OutputGuarantee.h"

namespace {

// Every look at a name in the output's folder fails with EIO, for the user
// nUid (-1: us).
COptions LookingAtTheOutputFails(int nUid)
{
    return [nUid](const CScene& s, const std::string&) {
        CRunOptions options;
        options.nUid = nUid;
        options.wrapper = Strace({"trace=newfstatat,statx", "inject=newfstatat,statx:error=EIO"});
        options.wrapper.insert(options.wrapper.begin() + 1, {"-P", s.folder});
        return options;
    };
}

// A link planted by another user (uid 65534), with setpriv; root only.
void PlantLinkAsOtherUser(const std::string& target, const std::string& link)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups ln -s '" + target + "' '" + link + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The scene folder shared and sticky (1777, as /tmp), with a folder only
// root may enter and, in it, victim holding the earlier content (or not).
void ShareWithAPrivateFolder(const CScene& s, bool bVictim)
{
    Chmod(s.folder, 01777);
    std::filesystem::create_directory(s.Path("private"));
    Chmod(s.Path("private"), 0700);
    if (bVictim)
        s.Earlier("private/victim");
}

std::vector<Row> SymbolicLinksAreFollowedAndNeverReplacedRows()
{
    return {
        {.name = "a link has the file it names replaced", .setup = LinkToEarlier, .watch = "real.FP"},
        {.name = "the link itself stays a link", .setup = LinkToEarlier, .bNewContent = false, .watch = "link.FP"},
        {.name = "a dangling link creates the file it names", .setup = DanglingLink, .watch = "new.FP"},
        {.name = "a loop of links fails and stays a loop",
         .setup = [](const CScene& s) {
             std::filesystem::create_symlink("b.FP", s.Path("a.FP"));
             std::filesystem::create_symlink("a.FP", s.Path("b.FP"));
             return s.Path("a.FP");
         },
         .ends = Ends::kWriteFails, .bNewContent = false, .watch = "a.FP", .reason = "Too many levels"},
        {.name = "a link that cannot be read fails; the file it names keeps its plan", .setup = LinkToEarlier,
         .options = Inject({"trace=readlinkat", "inject=readlinkat:error=EIO"}), .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true, .watch = "real.FP"},
        {.name = "a dangling link that cannot be read fails and stays a link", .setup = DanglingLink,
         .options = Inject({"trace=readlinkat", "inject=readlinkat:error=EIO"}), .ends = Ends::kWriteFails,
         .bNewContent = false, .watch = "link.FP"},
        // A link to a folder given as OUTPUT is a folder to routemill-convert, which converts into it;
        // as a batch's DIR/NAME.FP it is refused: see OpenedOnce.ABatchsOutputsMeetWhatTheirPathsName.
        {.name = "a dangling link ending with a slash creates nothing",
         .setup = [](const CScene& s) {
             std::filesystem::create_symlink("new.FP/", s.Path("link.FP"));
             return s.Path("link.FP");
         },
         .ends = Ends::kWriteFails, .bNewContent = false, .watch = "new.FP", .reason = "it is a folder"},
    };
}
INSTANTIATE_TEST_SUITE_P(SymbolicLinksAreFollowedAndNeverReplaced, OutputGuaranteeRow,
                         ::testing::ValuesIn(SymbolicLinksAreFollowedAndNeverReplacedRows()), RowName);

// In a sticky folder everyone may write, root follows only its own links and
// those of the folder's owner: another user's link there may have been
// planted to make root write where that user may not.
std::vector<Row> LinksInASharedStickyFolderRows()
{
    return {
        {.name = "another user's link to a root-only file is refused",
         .setup = [](const CScene& s) {
             ShareWithAPrivateFolder(s, true);
             PlantLinkAsOtherUser(s.Path("private/victim"), s.Path("out.FP"));
             return s.Path("out.FP");
         },
         .ends = Ends::kWriteFails, .bNewContent = false, .bSameInode = true, .watch = "private/victim",
         .reason = "not following the link"},
        {.name = "another user's dangling link creates nothing",
         .setup = [](const CScene& s) {
             ShareWithAPrivateFolder(s, false);
             PlantLinkAsOtherUser(s.Path("private/victim"), s.Path("out.FP"));
             return s.Path("out.FP");
         },
         .ends = Ends::kWriteFails, .bNewContent = false, .watch = "private/victim",
         .reason = "not following the link"},
        {.name = "another user's link to a folder on the way is refused",
         .setup = [](const CScene& s) {
             ShareWithAPrivateFolder(s, true);
             PlantLinkAsOtherUser(s.Path("private"), s.Path("way"));
             return s.Path("way/victim");
         },
         .ends = Ends::kWriteFails, .bNewContent = false, .bSameInode = true, .watch = "private/victim",
         .reason = "not following the link"},
        {.name = "the caller's own link is followed",
         .setup = [](const CScene& s) {
             ShareWithAPrivateFolder(s, true);
             std::filesystem::create_symlink(s.Path("private/victim"), s.Path("out.FP"));
             return s.Path("out.FP");
         },
         .watch = "private/victim"},
        {.name = "a link of the folder's owner is followed",
         .setup = [](const CScene& s) {
             ShareWithAPrivateFolder(s, true);
             Chown(s.folder, kOtherUser);
             PlantLinkAsOtherUser(s.Path("private/victim"), s.Path("out.FP"));
             return s.Path("out.FP");
         },
         .watch = "private/victim"},
    };
}
INSTANTIATE_TEST_SUITE_P(LinksInASharedStickyFolder, OutputGuaranteeRow,
                         ::testing::ValuesIn(LinksInASharedStickyFolderRows()), RowName);

// A path that cannot be looked at fails and changes nothing.
std::vector<Row> LookingAtThePathFailsClosedRows()
{
    return {
        {.name = "a read-only file of ours is not replaced",
         .setup = [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0444);
             Chown(output, kOtherUser);
             return output;
         },
         .options = LookingAtTheOutputFails(kOtherUser), .ends = Ends::kWriteFails, .bNewContent = false,
         .bSameInode = true},
        {.name = "a writable file is not replaced either", .setup = EarlierPlan,
         .options = LookingAtTheOutputFails(-1), .ends = Ends::kWriteFails, .bNewContent = false,
         .bSameInode = true},
    };
}
INSTANTIATE_TEST_SUITE_P(LookingAtThePathFailsClosed, OutputGuaranteeRow,
                         ::testing::ValuesIn(LookingAtThePathFailsClosedRows()), RowName);

// A path that names a descriptor is written through it as the shell
// redirected it: after the earlier lines of a file opened for appending, into
// a pipe, into a process substitution. The redirected file keeps its inode.
TEST_F(OutputGuarantee, ADescriptorIsWrittenAsRedirected)
{
    const std::string results = Lines({kXPlaneDetected, kSuccess});
    struct DescriptorRow {
        const char* name;
        const char* command;  // $C converter, $IN input, run in the scene's folder
        const char* file;     // what it leaves
        bool bEarlierFirst;   // the file held kEarlier before, and keeps it first
        bool bResults;        // the result lines follow the plan
        bool bWarning = false;  // and standard error's warning too
    };
    const DescriptorRow rows[] = {
        {.name = "/dev/stdout appended to a log", .command = "\"$C\" \"$IN\" /dev/stdout >> log.txt",
         .file = "log.txt", .bEarlierFirst = true, .bResults = true},
        {.name = "/dev/stdout into a pipe", .command = "\"$C\" \"$IN\" /dev/stdout | cat > piped.txt",
         .file = "piped.txt", .bEarlierFirst = false, .bResults = true},
        {.name = "/dev/stderr appended to a log", .command = "\"$C\" \"$IN\" /dev/stderr 2>> log.txt >/dev/null",
         .file = "log.txt", .bEarlierFirst = true, .bResults = false, .bWarning = true},
        {.name = "/proc/self/fd/3 appended to a log",
         .command = "\"$C\" \"$IN\" /proc/self/fd/3 3>> log.txt >/dev/null", .file = "log.txt",
         .bEarlierFirst = true, .bResults = false},
        {.name = "a process substitution", .command = "\"$C\" \"$IN\" >(cat > sub.FP) >/dev/null; wait $!",
         .file = "sub.FP", .bEarlierFirst = false, .bResults = false},
    };
    for (const DescriptorRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_scene.folder);
        std::filesystem::create_directory(m_scene.folder);
        const std::string file = m_scene.Path(row.file);
        if (row.bEarlierFirst)
            WriteFileBytes(file, kEarlier);
        const ino_t nInode = StateOf(file).nInode;
        const std::string command = "cd '" + m_scene.folder + "' && C='" + ROUTEMILL_CONVERT + "' IN='"
            + m_scene.input + "' /bin/bash -c '" + row.command + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadFileBytes(file),
                  (row.bEarlierFirst ? kEarlier : "") + m_strNew + (row.bResults ? results : "") +
                      (row.bWarning ? m_strWarning : ""));
        if (row.bEarlierFirst) {
            EXPECT_EQ(StateOf(file).nInode, nInode);
        }
        EXPECT_EQ(FolderEntries(m_scene.folder), std::set<std::string>{row.file}) << "a temporary file was left";
    }
}

// Another process's pipe that nobody reads, named by /proc/PID/fd/N (here a
// named pipe whose reader has gone), fails at once as the named pipe itself
// does, and never hangs the open.
TEST_F(OutputGuarantee, AnotherProcesssPipeWithoutAReaderFailsAtOnce)
{
    std::filesystem::create_directory(m_scene.folder);
    const std::string pipe = m_scene.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int nReader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(nReader, 0);
    const int nWriter = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(nWriter, 0);
    ::close(nReader);
    CRunOptions options;
    options.wrapper = {"/usr/bin/timeout", "20"};  // 124 when the open blocks
    const std::string output = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(nWriter);
    const CConvertRun run = RunConvert({m_scene.input, output}, options);
    ::close(nWriter);
    EXPECT_EQ(run.nExitStatus, 2) << run.strErr;
    EXPECT_NE(run.strErr.find("No such device or address: cannot open"), std::string::npos) << run.strErr;
}

// A relative output in a folder whose absolute path is longer than PATH_MAX
// is written as the shell would write it, relative to the working folder.
TEST_F(OutputGuarantee, ARelativeOutputBeyondPathMaxIsWritten)
{
    const std::string part(200, 'p');
    const int nDepth = 25;  // 5,000 bytes of path below the scene
    std::filesystem::create_directory(m_scene.folder);
    int nFolder = ::open(m_scene.folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(nFolder, 0);
    std::string cd = "cd '" + m_scene.folder + "'";
    for (int i = 0; i < nDepth; ++i) {
        ASSERT_EQ(::mkdirat(nFolder, part.c_str(), 0755), 0);
        const int nNext = ::openat(nFolder, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(nFolder);
        ASSERT_GE(nNext, 0);
        nFolder = nNext;
        cd += " && cd " + part;
    }
    CRunOptions options;
    options.wrapper = {"/bin/bash", "-c", cd + " && exec \"$0\" \"$@\""};
    for (const bool bExisting : {false, true}) {
        SCOPED_TRACE(bExisting ? "replacing a file" : "a new file");
        const CConvertRun run = RunConvert({m_scene.input, "plan.FP"}, options);
        EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
        const int fd = ::openat(nFolder, "plan.FP", O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string bytes(m_strNew.size() + 1, '\0');
        bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(fd, bytes.data(), bytes.size()))));
        ::close(fd);
        EXPECT_EQ(bytes, m_strNew);
    }
    ::close(nFolder);
    // Deeper than std::filesystem can remove.
    EXPECT_EQ(std::system(("rm -rf '" + m_scene.folder + "'").c_str()), 0);
}

}  // namespace
