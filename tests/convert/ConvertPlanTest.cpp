// One conversion through ConvertFlightPlan, the call both front ends make.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlanTexts.h"
#include "TestFiles.h"
#include "convert/ConvertPlan.h"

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

}  // namespace
