#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "convert/BatchOutputs.h"
#include "text/PathText.h"

namespace {

// Only the data named: nothing found on the machine that runs the tests.
CNavDataChoice NoNavData()
{
    return CNavDataChoice{{}, false};
}

}  // namespace

// The folder's plan files, by name, whatever the case of their extension;
// neither other files nor what its folders hold.
TEST(BatchOutputs, AFolderGivesItsPlanFilesByName)
{
    CTempDir dir;
    for (const char* pszName : {"b.PLN", "a.fms", "c.FMS", "notes.txt", "old.FP", "pln"})
        WriteFileBytes(dir.Path(pszName), "x");
    std::filesystem::create_directory(PathOf(dir.Path("sub.pln")));
    WriteFileBytes(dir.Path("sub.pln/d.pln"), "x");

    const std::vector<std::string> expected = {dir.Path("a.fms"), dir.Path("b.PLN"), dir.Path("c.FMS")};
    EXPECT_EQ(PlanFilesIn(dir.Path("")), expected);
    EXPECT_TRUE(PlanFilesIn(dir.Path("missing")).empty());
}

// Each input gives DIR/NAME.FP; a second input with the same NAME is not
// written over the first's, and a refused input says why about itself.
TEST(BatchOutputs, ABatchWritesEachNameOnceAndSaysWhy)
{
    CTempDir in, out;
    std::filesystem::create_directory(PathOf(in.Path("other")));
    std::filesystem::copy_file(PathOf(SamplePath("KSEA-KPDX-fsx.pln")), PathOf(in.Path("KSEA.pln")));
    std::filesystem::copy_file(PathOf(SamplePath("KSEA-KPDX.fms")), PathOf(in.Path("other/KSEA.fms")));
    WriteFileBytes(in.Path("notes.pln"), "no plan here\n");

    CBatchConversion batch(out.Path(""), NoNavData());
    const CBatchPlanResult first = batch.Convert(in.Path("KSEA.pln"));
    const std::string strWritten = ReadFileBytes(out.Path("KSEA.FP"));
    const CBatchPlanResult clash = batch.Convert(in.Path("other/KSEA.fms"));
    const CBatchPlanResult refused = batch.Convert(in.Path("notes.pln"));

    EXPECT_EQ(first.nResult, CONVERT_SUCCESS);
    EXPECT_EQ(first.strOutputFile, out.Path("KSEA.FP"));
    EXPECT_EQ(BatchResultLine(first), "KSEA.pln: Success! KSEA.FP written");

    EXPECT_EQ(clash.nResult, CONVERT_WRITE_ERROR);
    EXPECT_EQ(clash.strReasonPath, out.Path("KSEA.FP"));
    EXPECT_EQ(BatchResultLine(clash), std::string("KSEA.fms: Error converting flight plan file! KSEA.FP: ")
                                          + kAlreadyWrittenReason);
    EXPECT_EQ(ReadFileBytes(out.Path("KSEA.FP")), strWritten);

    EXPECT_EQ(refused.nResult, CONVERT_READ_ERROR);
    EXPECT_EQ(refused.nInputKind, INPUT_INVALID);
    EXPECT_EQ(refused.strReasonPath, in.Path("notes.pln"));
    EXPECT_FALSE(refused.strReason.empty());
    EXPECT_FALSE(std::filesystem::exists(PathOf(out.Path("notes.FP"))));

    EXPECT_EQ(BatchTotalsText(1, 1, 1), "1 converted, 1 refused, 1 not written");
}
