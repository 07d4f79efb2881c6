/*
 * Checks the text DescribeRefusedInput gives for input that DetectInputKind turns away. Table rows
 * supply the bytes, which are written to a scratch file, run through detection and then described,
 * so both functions work on the same path and content. Detection has to return INPUT_INVALID
 * before the description is compared, since the description only has a meaning for refused files.
 * Expected strings are compared whole, so a change of wording, quoting or escaping in the
 * description has to be made here as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "Utf16Text.h"
#include "readers/DescribeRefusedInput.h"
#include "readers/DetectInputKind.h"

namespace {

// Files that detection refuses, one row for each thing the description can
// tell about them. Each file is refused by detection too: the description
// explains that result and never contradicts it.
TEST(DescribeRefusedInput, TellsWhatTheFileIs)
{
    // One byte more than the 1023 that are searched, so the "[flightplan]" that a row puts after
    // it is out of reach. Within reach, that signature would make the file an FS9 plan and the row
    // would fail at the detection check.
    const std::string longLine(1024, 'x');
    struct Row {
        const char* name;
        const char* fixture;  // a file in tests/data, or nullptr for bytes
        // A std::string because some rows contain NUL bytes. Those rows pass an explicit length,
        // as in std::string("\0[flightplan]\n", 14); a plain literal would end at its first NUL.
        std::string bytes;
        std::string expected;
    };
    const Row rows[] = {
        {"empty file", nullptr, "", "empty file"},
        {"UTF-16LE without a byte-order mark", nullptr, Utf16("I\r\n3 version\r\n", false, false),
         "UTF-16 text without a byte-order mark; save it as UTF-8, or as UTF-16 with a byte-order mark"},
        {"UTF-16BE without a byte-order mark", nullptr, Utf16("[flightplan]\r\n", true, false),
         "UTF-16 text without a byte-order mark; save it as UTF-8, or as UTF-16 with a byte-order mark"},
        {"UTF-16 of an odd number of bytes", nullptr, Utf16("[flightplan]\r\n") + "\r",
         "UTF-16 text that does not decode: an odd number of bytes (31)"},
        {"UTF-16 with an unpaired surrogate", nullptr, Utf16("[flight") + std::string("\x00\xD8", 2) + Utf16("plan]", false, false),
         "UTF-16 text that does not decode: an unpaired surrogate at byte 16"},
        {"UTF-16 mark alone", nullptr, "\xFE\xFF", "a UTF-16 byte-order mark and nothing else"},
        {"UTF-16 of another kind", nullptr, Utf16("[FSCFP]\r\n", true),
         "UTF-16 text; not an FS9, FSX or X-Plane plan (the first line is \"[FSCFP]\")"},
        {"X-Plane plan in UTF-16", nullptr, Utf16("I\r\n1100 Version\r\n"),
         "an X-Plane plan in UTF-16, which is not read; save it as UTF-8 without a byte-order mark"},
        {"X-Plane plan after a UTF-8 mark", nullptr, "\xEF\xBB\xBFI\n3 version\n",
         "an X-Plane plan that starts with a UTF-8 byte-order mark, which is not read; save it without the mark"},
        {"UTF-8 mark alone", nullptr, "\xEF\xBB\xBF", "a UTF-8 byte-order mark and nothing else"},
        {"UTF-8 mark before another kind", nullptr, "\xEF\xBB\xBF[FSCFP]\r\n",
         "starts with a UTF-8 byte-order mark; not an FS9, FSX or X-Plane plan (the first line is \"[FSCFP]\")"},
        {"lines ending in CR alone", nullptr, "I\r1100 Version\rCYCLE 2312\r",
         "the lines end in CR alone, so the file reads as one line (it starts with \"I\"); save it with LF or CR "
         "LF line ends"},
        {"X-Plane first line without a version", nullptr, "I\n1\n",
         "starts like an X-Plane plan, but the second line \"1\" does not name the version"},
        {"X-Plane first line alone", nullptr, "I",
         "starts like an X-Plane plan, but the second line \"\" does not name the version"},
        {"signature beyond the first 1023 bytes", nullptr, longLine + "[flightplan]\n",
         "the first line is over 1023 bytes long, with no plan signature in its first 1023"},
        {"first line empty", nullptr, "\r\n[flightplan]\r\n",
         "the first line is empty; a plan names its kind on the first line"},
        {"XML of another kind", nullptr, "<?xml version=\"1.0\"?>\n<Document>\n",
         "XML, but not an FSX plan: SimBase.Document does not follow the declaration"},
        {"FlightGear route", nullptr,
         "<?xml version=\"1.0\"?>\n<!-- saved by a route manager -->\n<PropertyList>\n <version type=\"int\">2</version>\n"
         " <route>\n  <wp><ident type=\"string\">SEA</ident></wp>\n",
         "a FlightGear route, not a plan Routemill reads"},
        {"FlightGear route without a declaration", nullptr, "<PropertyList><route><wp/></route></PropertyList>\n",
         "a FlightGear route, not a plan Routemill reads"},
        {"FlightGear properties", nullptr, "<?xml version=\"1.0\"?>\n<PropertyList>\n <sim/>\n</PropertyList>\n",
         "a FlightGear property list, not a plan Routemill reads"},
        {"GPX", nullptr, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n",
         "a GPX file (GPS waypoints, routes and tracks), not a plan Routemill reads"},
        {"KML", nullptr, "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n",
         "a KML file (Google Earth), not a plan Routemill reads"},
        {"an FP file", nullptr, "<FLIGHTPLAN>\r\n\t<OriginAirport>KSEA</OriginAirport>\r\n",
         "an FP plan file, which Routemill writes; it reads the plan it was made from"},
        {"JSON of another kind", nullptr, "{\"origin\": {\"icao_code\": \"KSEA\"}, \"legs\": []}\n",
         "not an FS9, FSX or X-Plane plan (the first line is \"{\"origin\": {\"icao_code\": \"KSEA\"}, \"legs\"...\")"},
        {"XML declaration alone", nullptr, "<?xml version=\"1.0\"?>",
         "XML, but not an FSX plan: SimBase.Document does not follow the declaration"},
        {"another tool's plan", nullptr, "[FSCFP]\r\nDepartAPCode=LIDT\r\n",
         "not an FS9, FSX or X-Plane plan (the first line is \"[FSCFP]\")"},
        {"long first line cut in the excerpt", nullptr, std::string(50, 'a') + "\n",
         "not an FS9, FSX or X-Plane plan (the first line is \"" + std::string(40, 'a') + "...\")"},
        {"binary bytes escaped", nullptr, std::string("\x89PNG\r\n\x1A\n\0\0", 10),
         "not an FS9, FSX or X-Plane plan (the first line is \"\\x89PNG\")"},
        {"terminal controls and bidi overrides escaped", nullptr, "\x1B]0;x\x07\xC2\x9B" "2J\xE2\x80\xAEgnp.\n",
         "not an FS9, FSX or X-Plane plan (the first line is \"\\x1B]0;x\\x07\\u009B2J\\u202Egnp.\")"},
        {"starts with a NUL", nullptr, std::string("\0[flightplan]\n", 14),
         "not an FS9, FSX or X-Plane plan (the first line is \"\\x00[flightplan]\")"},
    };
    CTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one file name, so neither the kind nor the text can depend on it, and
        // each write replaces the content of the row before.
        std::string path = dir.Path("input");
        if (row.fixture)
            path = TestDataPath(row.fixture);
        else
            WriteFileBytes(path, row.bytes);
        // ASSERT leaves the test at the first row that detection accepts, because describing an
        // accepted file would prove nothing. The EXPECT after it lets the remaining rows run when
        // a text differs.
        ASSERT_EQ(DetectInputKind(path), INPUT_INVALID);
        EXPECT_EQ(DescribeRefusedInput(path), row.expected);
    }
}

// A version line that is not read: the whole reason once, then the same
// sentence with the second line quoted as it stands for the other shapes.
TEST(DescribeRefusedInput, NamesTheXPlaneLayoutsThatAreRead)
{
    CTempDir dir;
    const std::string path = dir.Path("input");
    // A number followed by the word, so it has the shape of a version line, but the number is
    // neither 3 nor 1100.
    WriteFileBytes(path, "I\n1200 Version\n");
    ASSERT_EQ(DetectInputKind(path), INPUT_INVALID);
    const std::string strWhole = DescribeRefusedInput(path);
    EXPECT_EQ(strWhole,
              "an X-Plane plan whose second line \"1200 Version\" names a layout that is not read; only \"3 version\" "
              "and \"1100 Version\" plans are read");

    // Cut from the actual text, from the space before "names" onward, so the rows below differ
    // only in the quoted line. The comparison above does not stop the test on a mismatch; if these
    // words were gone, find would give npos and substr would throw std::out_of_range.
    const std::string strTail = strWhole.substr(strWhole.find(" names a layout"));
    // Near misses of "1100 Version": one lacks the space, the other has a leading zero. The first
    // also begins with "A" and CR LF, which must count as an X-Plane start just like "I".
    const struct {
        const char* bytes;
        // The second line as the description must quote it, without its line end:
        // "A\r\n1100Version\r\n" gives "1100Version", with the CR dropped as well as the LF.
        const char* second;
    } rows[] = {
        {"A\r\n1100Version\r\n", "1100Version"},
        {"I\n01100 Version\n", "01100 Version"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        WriteFileBytes(path, row.bytes);
        ASSERT_EQ(DetectInputKind(path), INPUT_INVALID);
        // strTail already begins with a space, so only the closing quote goes between it and the
        // quoted line.
        EXPECT_EQ(DescribeRefusedInput(path),
                  std::string("an X-Plane plan whose second line \"") + row.second + "\"" + strTail);
    }
}

}  // namespace
