// Each plan is read once: routemill-convert opens an input once for its
// kind, its FP plan file and its picture, and a batch opens its output folder
// once for all of its plans. Counted with strace, as the fault tables run it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OutputGuarantee.h"
#include "RunConvert.h"
#include "TestFiles.h"

namespace {

// The openat calls of one run, one line each as strace prints them.
std::vector<std::string> OpenCalls(const std::vector<std::string>& args, int& nExitStatus)
{
    CTempDir dir;
    CRunOptions options;
    options.wrapper = {"/usr/bin/strace", "-f", "-qq", "-o", dir.Path("trace"), "-E", kNoLeakCheck,
                       "-e", "trace=open,openat"};
    nExitStatus = RunConvert(args, options).nExitStatus;
    std::vector<std::string> calls;
    std::ifstream trace(dir.Path("trace"));
    for (std::string line; std::getline(trace, line);)
        calls.push_back(line);
    return calls;
}

// How many of calls open name (a path or a name relative to a folder's descriptor).
int CountOpens(const std::vector<std::string>& calls, const std::string& name)
{
    int nCount = 0;
    for (const std::string& call : calls)
        nCount += call.find(", \"" + name + "\", ") != std::string::npos;
    return nCount;
}

class OpenedOnce : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveStrace())
            FAIL() << "strace is needed (scripts/install-deps installs it)";
    }
    CTempDir m_dir;
};

TEST_F(OpenedOnce, AnInputForItsPlanAndItsPicture)
{
    WriteFileBytes(m_dir.Path("plan.fms"), ReadTestData("xplane_worked_example.fms"));
    WriteFileBytes(m_dir.Path("fsx.pln"), ReadTestData("fsx_utf16le_bom_crlf.pln"));
    WriteFileBytes(m_dir.Path("refused.pln"), "not a plan\n");
    WriteFileBytes(m_dir.Path("empty.pln"), "");
    struct Row {
        const char* input;
        int nExitStatus;
    };
    const Row rows[] = {{"plan.fms", 0}, {"fsx.pln", 0}, {"refused.pln", 1}, {"empty.pln", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        int nExitStatus = -1;
        const std::string input = m_dir.Path(row.input);
        const std::vector<std::string> calls =
            OpenCalls({"--svg", m_dir.Path("route.svg"), input, m_dir.Path("out.FP")}, nExitStatus);
        EXPECT_EQ(nExitStatus, row.nExitStatus);
        EXPECT_EQ(CountOpens(calls, input), 1);
    }
}

// 100 plans and their pictures: each input once, the folder once, and its
// way there (the folders above it) once.
TEST_F(OpenedOnce, ABatchOpensItsOutputFolderOnce)
{
    std::filesystem::create_directory(m_dir.Path("plans"));
    std::filesystem::create_directory(m_dir.Path("converted"));
    std::vector<std::string> args = {"-d", m_dir.Path("converted"), "--svg"};
    for (int i = 0; i < 100; ++i) {
        args.push_back(m_dir.Path("plans/plan-" + std::to_string(i) + ".fms"));
        WriteFileBytes(args.back(), ReadTestData("xplane_worked_example.fms"));
    }
    int nExitStatus = -1;
    const std::vector<std::string> calls = OpenCalls(args, nExitStatus);
    EXPECT_EQ(nExitStatus, 0);
    for (std::size_t i = 3; i < args.size(); ++i)
        EXPECT_EQ(CountOpens(calls, args[i]), 1) << args[i];
    EXPECT_EQ(CountOpens(calls, "converted"), 1);
    const std::string strParent = std::filesystem::path(m_dir.Path("converted")).parent_path().filename().string();
    EXPECT_EQ(CountOpens(calls, strParent), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("converted/plan-99.FP")));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("converted/plan-99.svg")));
}

// The outputs of a batch meet what their paths name as a single conversion
// to DIR/NAME.FP meets it: a link is followed, a dangling one refused with
// the same reason. A folder at DIR/NAME.FP, or a link to one (however
// spelt), is refused and stays as it was: nothing is created in it.
TEST_F(OpenedOnce, ABatchsOutputsMeetWhatTheirPathsName)
{
    std::filesystem::create_directory(m_dir.Path("out"));
    std::filesystem::create_directory(m_dir.Path("elsewhere"));
    std::filesystem::create_directory(m_dir.Path("d"));
    std::filesystem::create_directory(m_dir.Path("out/folder.FP"));
    std::filesystem::create_symlink("../elsewhere/kept.FP", m_dir.Path("out/linked.FP"));
    std::filesystem::create_symlink("../missing/x.FP", m_dir.Path("out/dangling.FP"));
    std::filesystem::create_symlink("../d//", m_dir.Path("out/slashes.FP"));
    std::filesystem::create_symlink("/", m_dir.Path("out/root.FP"));
    const char* const names[] = {"folder", "linked", "dangling", "slashes", "root"};
    std::vector<std::string> args = {"-d", m_dir.Path("out")};
    for (const char* name : names) {
        WriteFileBytes(m_dir.Path(std::string(name) + ".fms"), ReadTestData("xplane_worked_example.fms"));
        args.push_back(m_dir.Path(std::string(name) + ".fms"));
    }
    WriteFileBytes(m_dir.Path("elsewhere/kept.FP"), kEarlier);

    const CConvertRun batch = RunConvert(args);
    EXPECT_EQ(batch.nExitStatus, 2);
    EXPECT_EQ(ReadFileBytes(m_dir.Path("elsewhere/kept.FP")), ReadTestData("xplane_worked_example.FP"));
    const CConvertRun single = RunConvert({m_dir.Path("dangling.fms"), m_dir.Path("out/dangling.FP")});
    EXPECT_EQ(single.nExitStatus, 2);
    EXPECT_NE(batch.strErr.find(single.strErr), std::string::npos) << batch.strErr;
    for (const char* name : {"folder", "slashes", "root"}) {
        const std::string strReason = "out/" + std::string(name) + ".FP: cannot write: it is a folder";
        EXPECT_NE(batch.strErr.find(strReason), std::string::npos) << batch.strErr;
    }
    EXPECT_TRUE(batch.strErr.ends_with("routemill-convert: 1 converted, 0 refused, 4 not written\n")) << batch.strErr;
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path("out/folder.FP")));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path("d")));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir.Path("out/root.FP")));
}

}  // namespace

// The harness's table of scenes is instantiated by the save module's tests, not here.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OutputGuaranteeRow);
