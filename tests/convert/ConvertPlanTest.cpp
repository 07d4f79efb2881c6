// One conversion through ConvertFlightPlan, the call both front ends make.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlanTexts.h"
#include "TestFiles.h"
#include "Utf16Text.h"
#include "convert/ConvertPlan.h"
#include "readers/DetectInputKind.h"

namespace {

const char kEarlier[] = "earlier content\r\n";

// The kind is detected when the input is chosen; the file may change before
// Convert, and the reader for the old kind then runs on the new content.
TEST(ConvertFlightPlan, InputReplacedAfterDetection)
{
    CTempDir dir;
    const std::string fs9 = "[flightplan]\r\ndeparture_id=ABCD\r\nwaypoint.0=ABCD, A, N51* 28.65', W000* 27.70', +0,\r\n";
    const std::string fsx =
        "<?xml version=\"1.0\"?>\n<SimBase.Document><FlightPlan.FlightPlan><DepartureID>ABCD</DepartureID>"
        "<DestinationID>WXYZ</DestinationID></FlightPlan.FlightPlan></SimBase.Document>\n";
    struct Row {
        const char* name;
        InputKind nDetected;
        std::string content;  // "<missing>" or "<folder>" for those
        ConvertResult result;
        std::string output;  // after success
    };
    const Row rows[] = {
        {"FS9 reader on an X-Plane plan reads an empty plan", INPUT_FS9, "I\n1100 version\nCYCLE 1710\nADEP KSEA\n1 KSEA 0 47 -122\n",
         CONVERT_SUCCESS, kEmptyPlan},
        {"FS9 reader on an FSX plan reads an empty plan", INPUT_FS9, fsx, CONVERT_SUCCESS, kEmptyPlan},
        {"FSX reader on an FS9 plan fails", INPUT_FSX, fs9, CONVERT_READ_ERROR, ""},
        {"FSX reader on an empty file fails", INPUT_FSX, "", CONVERT_READ_ERROR, ""},
        {"X-Plane reader on a short FSX plan reads an empty plan", INPUT_XPLANE, fsx, CONVERT_SUCCESS, kEmptyPlan},
        {"X-Plane reader, file removed", INPUT_XPLANE, "<missing>", CONVERT_READ_ERROR, ""},
        {"X-Plane 11/12 reader on a version-3 plan fails", INPUT_XPLANE11, "I\n3 version\n1\n1\n1 KSEA 0 47 -122\n",
         CONVERT_READ_ERROR, ""},
        {"FS9 reader, file replaced by a folder", INPUT_FS9, "<folder>", CONVERT_READ_ERROR, ""},
        {"FSX reader, file replaced by a folder", INPUT_FSX, "<folder>", CONVERT_READ_ERROR, ""},
        {"input now not a plan at all", INPUT_INVALID, fs9, CONVERT_READ_ERROR, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = dir.Path("input.pln");
        const std::string output = dir.Path("out.FP");
        std::filesystem::remove_all(input);
        if (row.content == "<folder>")
            std::filesystem::create_directory(input);
        else if (row.content != "<missing>")
            WriteFileBytes(input, row.content);
        WriteFileBytes(output, kEarlier);

        EXPECT_EQ(ConvertFlightPlan(row.nDetected, input, output), row.result);
        EXPECT_EQ(ReadFileBytes(output), row.result == CONVERT_SUCCESS ? row.output : std::string(kEarlier));
    }
}

// Whole conversions as both front ends run them: detection, its status line,
// the reader for the kind and the FP plan file, byte for byte. The same route
// in both X-Plane layouts, and plans saved as UTF-16, give the same file as
// the plan they were made from.
TEST(ConvertFlightPlan, SameRouteSameFile)
{
    const std::string fs9 = ReadFileBytes(SamplePath("EGLL-LFPG.pln"));
    CTempDir dir;
    WriteFileBytes(dir.Path("fs9-utf16le.pln"), Utf16(fs9));
    WriteFileBytes(dir.Path("fs9-utf16be.pln"), Utf16(fs9, true));
    struct Row {
        std::string input;
        const char* status;
        const char* expected;  // under tests/data
    };
    const Row rows[] = {
        {SamplePath("KSEA-KPDX.fms"), "X-Plane input flight plan file detected", "KSEA-KPDX.FP"},
        {SamplePath("KSEA-KPDX-xp11.fms"), "X-Plane 11/12 input flight plan file detected", "KSEA-KPDX.FP"},
        {TestDataPath("fsx_utf8_bom_crlf.pln"), "FSX input flight plan file detected", "expected_fsx_utf8_bom_crlf.FP"},
        {TestDataPath("fsx_utf16le_bom_crlf.pln"), "FSX input flight plan file detected", "expected_fsx_utf8_bom_crlf.FP"},
        {TestDataPath("fsx_utf16be_bom_crlf.pln"), "FSX input flight plan file detected", "expected_fsx_utf8_bom_crlf.FP"},
        {SamplePath("EGLL-LFPG.pln"), "FS9 input flight plan file detected", "expected_EGLL-LFPG.FP"},
        {dir.Path("fs9-utf16le.pln"), "FS9 input flight plan file detected", "expected_EGLL-LFPG.FP"},
        {dir.Path("fs9-utf16be.pln"), "FS9 input flight plan file detected", "expected_EGLL-LFPG.FP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        const InputKind nKind = DetectInputKind(row.input);
        EXPECT_STREQ(InputStatusText(nKind), row.status);
        const std::string output = dir.Path("out.FP");
        std::string reason;
        ASSERT_EQ(ConvertFlightPlan(nKind, row.input, output, &reason), CONVERT_SUCCESS) << reason;
        EXPECT_EQ(ReadFileBytes(output), ReadTestData(row.expected));
    }
}

}  // namespace
