/*
 * Pins down which InputKind DetectInputKind reports for given leading bytes. Most cases are table
 * rows that ExpectKinds feeds to the stream overload from memory; the version-line test builds its
 * own streams, and the last test uses the overload that takes a path. Many rows hold two
 * signatures at once or miss one by a single character, so together they fix the order in which
 * kinds are tried and how exact a match must be. A change to that order, to the line limit or to
 * the blank-line handling shows up here as a changed kind.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TestFiles.h"
#include "Utf16Text.h"
#include "readers/DetectInputKind.h"

namespace {

struct Row {
    const char* name;
    // Built with an explicit length where the input has a NUL. UTF-16 rows need this type too, as
    // each ASCII character there carries a zero byte.
    std::string bytes;
    InputKind expected;
};

// Gives every row a fresh stream, so no read position or end-of-file state carries over from the
// row before. A mismatch is reported under the row's name and the later rows still run.
void ExpectKinds(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream stream(row.bytes);
        EXPECT_EQ(DetectInputKind(stream), row.expected);
    }
}

// The planners' formats, by their root element or, for JSON, by the members
// an OFP has; only where the kinds read before find nothing.
TEST(DetectInputKind, PlannersFormats)
{
    // Pushes "origin" and "navlog" more than 3000 bytes into the first line. The row that uses it
    // must still be an OFP, so the search for JSON members cannot stop at the 1023 bytes that
    // limit the line signatures.
    const std::string longMember = "\"fetch\": {\"note\": \"" + std::string(3000, 'x') + "\"}, ";
    // A root element must match as a whole name: "<OFP version" counts, "<OFPX" does not. JSON
    // needs both "origin" and "navlog" as members of the outermost object, in either order; one
    // level deeper, inside a list, or with the text cut off at "nav", they do not count.
    ExpectKinds({
        {"Little Navmap", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LittleNavmap xmlns:xsi=\"x\">\n", INPUT_LNMPLN},
        {"Little Navmap on the declaration's line", "<?xml version=\"1.0\"?><LittleNavmap><Flightplan/>", INPUT_LNMPLN},
        {"Little Navmap without a declaration", "<LittleNavmap>\n", INPUT_LNMPLN},
        {"Little Navmap after blank lines", "<?xml version=\"1.0\"?>\n\n<LittleNavmap>\n", INPUT_LNMPLN},
        {"a longer name is not the root", "<?xml version=\"1.0\"?>\n<LittleNavmapX>\n", INPUT_INVALID},
        {"Garmin FPL", "<?xml version=\"1.0\"?>\r\n<flight-plan xmlns=\"http://www8.garmin.com/xmlschemas/FlightPlan/v1\">\r\n",
         INPUT_GARMIN_FPL},
        {"Garmin FPL with a mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<flight-plan>\n", INPUT_GARMIN_FPL},
        {"Garmin FPL in UTF-16", Utf16("<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<flight-plan>\r\n"),
         INPUT_GARMIN_FPL},
        {"OFP in XML", "<?xml version=\"1.0\"?>\n<OFP>\n<fetch>\n", INPUT_OFP},
        {"OFP root with attributes", "<OFP version=\"1\">\n", INPUT_OFP},
        {"OFPX is none", "<?xml version=\"1.0\"?>\n<OFPX>\n", INPUT_INVALID},
        {"OFP in JSON", "{\"origin\": {\"icao_code\": \"KSEA\"}, \"navlog\": {\"fix\": []}}", INPUT_OFP},
        {"OFP in JSON, navlog first, over lines", "{\n \"navlog\": [],\n \"origin\": {}\n}\n", INPUT_OFP},
        {"OFP in JSON on a line over 1023 bytes", "{" + longMember + "\"origin\": {}, \"navlog\": []}", INPUT_OFP},
        {"OFP in JSON with a mark", "\xEF\xBB\xBF{\"origin\": {}, \"navlog\": []}", INPUT_OFP},
        {"OFP in JSON as UTF-16", Utf16("{\"origin\": {}, \"navlog\": []}"), INPUT_OFP},
        {"JSON cut short before navlog", "{\"origin\": {}, \"nav", INPUT_INVALID},
        {"JSON without navlog", "{\"origin\": {}, \"legs\": []}", INPUT_INVALID},
        {"navlog and origin deeper down", "{\"ofp\": {\"origin\": {}, \"navlog\": []}}", INPUT_INVALID},
        {"a JSON list", "[{\"origin\": {}, \"navlog\": []}]", INPUT_INVALID},
        {"not JSON after the brace", "{origin navlog}", INPUT_INVALID},
        // The kinds read before keep their signatures.
        {"FSX root before a planner's", "<?xml version=\"1.0\"?><LittleNavmap>\n<SimBase.Document>\n", INPUT_FSX},
        {"FS9 header in a JSON line", "{\"x\": \"[flightplan]\", \"origin\": {}, \"navlog\": []}", INPUT_FS9},
    });
}

// Fixes the precedence and exactness of the line signatures. "[flightplan]" is tried first and may
// stand anywhere in the first line, so it wins even beside "?xml" and "SimBase.Document".
TEST(DetectInputKind, Signatures)
{
    // "[flightplan]" is case-sensitive, and the X-Plane letter must be alone on its line: "I "
    // with a space fails. An empty first line is not skipped, unlike blank lines after an XML
    // declaration. The FSX root may follow the declaration on the same line or stand without one,
    // but a comment between the two leaves the file refused.
    ExpectKinds({
        {"FS9 section header", "[flightplan]\r\ntitle=x\r\n", INPUT_FS9},
        {"FS9 header anywhere in the line", "  x [flightplan] y\n", INPUT_FS9},
        {"FS9 wins over ?xml on the same line", "<?xml [flightplan] SimBase.Document\n", INPUT_FS9},
        {"FS9 word with capitals", "[FlightPlan]\n", INPUT_INVALID},
        {"FSX declaration then root", "<?xml version=\"1.0\"?>\n<SimBase.Document Type=\"AceXML\">\n", INPUT_FSX},
        {"FSX declaration then a comment", "<?xml version=\"1.0\"?>\n<!-- x -->\n<SimBase.Document>\n", INPUT_INVALID},
        {"FSX root without declaration", "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n", INPUT_FSX},
        {"FSX whole document on one line", "<?xml version=\"1.0\"?><SimBase.Document><FlightPlan.FlightPlan/></SimBase.Document>", INPUT_FSX},
        {"FSX declaration alone", "<?xml version=\"1.0\"?>\n", INPUT_INVALID},
        {"FSX declaration then blank lines only", "<?xml version=\"1.0\"?>\n\n\r\n\n", INPUT_INVALID},
        {"FSX declaration then other XML", "<?xml version=\"1.0\"?>\n<gpx>\n", INPUT_INVALID},
        {"FSX after a UTF-8 byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document>\r\n", INPUT_FSX},
        {"X-Plane I with version", "I\n3 version\n", INPUT_XPLANE},
        {"X-Plane 11/12 I with 1100 Version", "I\n1100 Version\n", INPUT_XPLANE11},
        {"X-Plane I followed by a space", "I \n3 version\n", INPUT_INVALID},
        {"X-Plane lower-case i", "i\n3 version\n", INPUT_INVALID},
        {"X-Plane empty second line", "I\n\n3 version\n", INPUT_INVALID},
        {"X-Plane I as the only line", "I\n", INPUT_INVALID},
        {"X-Plane I without a line end", "I", INPUT_INVALID},
        {"X-Plane second line without a line end", "I\n3 version", INPUT_XPLANE},
        {"empty file", "", INPUT_INVALID},
        {"first line empty, signature on the second", "\n[flightplan]\n", INPUT_INVALID},
        {"first line starts with NUL", std::string("\0[flightplan]\n", 14), INPUT_INVALID},
        {"plain text", "hello\nworld\n", INPUT_INVALID},
    });
}

// The second line after "I" or "A": "version" anywhere makes a version-3
// plan; otherwise only the version lines of the layouts read are accepted.
TEST(DetectInputKind, XPlaneVersionLines)
{
    struct VersionRow {
        const char* second;
        InputKind expected;
    };
    // Lower-case "version" is looked for first, as a plain substring, so "1100 version" is
    // INPUT_XPLANE while "1100 Version" is INPUT_XPLANE11. Without it, the line must be the number
    // 3 or 1100, then spaces or tabs, then the word in whatever case, with only spaces or tabs
    // around them. Thus "3\tVERSION " passes, while a leading zero, a missing gap, an extra word
    // or a vertical tab at the end is refused.
    const VersionRow rows[] = {
        {"3 version", INPUT_XPLANE},
        {"1100 version", INPUT_XPLANE},  // holds "version": read as version 3
        {"version 1100", INPUT_XPLANE},
        {"1100 Version", INPUT_XPLANE11},
        {"1100 VERSION", INPUT_XPLANE11},
        {"1100 vERSION", INPUT_XPLANE11},
        {" \t1100\t \tVersion \t", INPUT_XPLANE11},
        {"3 VERSION", INPUT_XPLANE},
        {"3 Version", INPUT_XPLANE},
        {"3\tVERSION ", INPUT_XPLANE},
        {"1200 Version", INPUT_INVALID},
        {"1100Version", INPUT_INVALID},
        {"1100 Versions", INPUT_INVALID},
        {"01100 Version", INPUT_INVALID},
        {"03 VERSION", INPUT_INVALID},
        {"1100 Version x", INPUT_INVALID},
        {"1100 Vers1on", INPUT_INVALID},
        {"Version", INPUT_INVALID},
        {"1100", INPUT_INVALID},
        {"1100 Version\v", INPUT_INVALID},
    };
    for (const VersionRow& row : rows) {
        // Runs each version line after both accepted first letters and after both LF and CR LF, so
        // neither choice may change the result.
        for (const char* first : {"I\n", "A\r\n"}) {
            SCOPED_TRACE(std::string(first) + row.second);
            // The version line always ends in CR LF here. The CR must not count as part of it, or
            // "1100 Version" would be refused just as "1100 Version\v" is.
            std::istringstream stream(std::string(first) + row.second + "\r\nCYCLE 2312\n");
            EXPECT_EQ(DetectInputKind(stream), row.expected);
        }
    }
    // The version line has to be exactly the second line: before the letter or after a blank line
    // it does not count. With CR alone as line end, "I\r1100 Version\r" is a single line and there
    // is no second one to look at.
    ExpectKinds({
        {"1100 Version after a lower-case i", "i\n1100 Version\n", INPUT_INVALID},
        {"1100 Version as the first line", "1100 Version\nI\n", INPUT_INVALID},
        {"1100 Version after a blank line", "I\n\n1100 Version\n", INPUT_INVALID},
        {"1100 Version without a line end", "I\n1100 Version", INPUT_XPLANE11},
        {"CR-only line ends hide 1100 Version", "I\r1100 Version\r", INPUT_INVALID},
    });
}

// Lines are split at LF only. Within a line, one leading CR is passed over and the text then runs
// to the next CR, which is why "[flightplan]\rtitle=x\r" is still an FS9 plan.
TEST(DetectInputKind, LineEnds)
{
    // After the declaration, an empty line or one holding a single CR is skipped as blank. A line
    // of two CRs is not: it is taken as the line to examine, yields empty text, and the root on
    // the line after it is never reached.
    ExpectKinds({
        {"CR LF ends", "I\r\n3 version\r\n", INPUT_XPLANE},
        {"leading CR before the text is skipped", "\r[flightplan]\n", INPUT_FS9},
        {"line of CR only gives an empty token", "\r\r\n[flightplan]\n", INPUT_INVALID},
        {"CR-only line ends: text before the first CR", "[flightplan]\rtitle=x\r", INPUT_FS9},
        {"CR-only line ends hide the X-Plane second line", "I\r3 version\r", INPUT_INVALID},
        {"FSX root after blank lines, with a line end", "<?xml version=\"1.0\"?>\r\n\r\n\n<SimBase.Document>\r\n", INPUT_FSX},
        // A last line without a line end still counts as the line to examine.
        {"FSX root after blank lines, last line without line end", "<?xml version=\"1.0\"?>\n\n<SimBase.Document>", INPUT_FSX},
        {"FSX root right after the declaration, without line end", "<?xml version=\"1.0\"?>\n<SimBase.Document>", INPUT_FSX},
        {"FSX next line of CR only gives an empty token", "<?xml version=\"1.0\"?>\n\r\r\n<SimBase.Document>\n", INPUT_INVALID},
    });
}

TEST(DetectInputKind, LongLines)
{
    // Exactly as long as the part of a line that is examined; one more character makes a line
    // overlong.
    const std::string fill(1023, 'x');
    // The lengths sit right on the limit: 1011 spaces and the 12 characters of "[flightplan]" make
    // 1023, as do 1016 spaces and the 7 of "version". In the overlong rows a valid FSX root
    // follows on the next line, so they would turn into INPUT_FSX if reading went on past the long
    // line.
    ExpectKinds({
        {"signature within the first 1023 bytes", std::string(1011, ' ') + "[flightplan]\n", INPUT_FS9},
        {"signature past the first 1023 bytes", fill + "[flightplan]\n", INPUT_INVALID},
        {"X-Plane header of exactly 1023 bytes is read whole", "I\n" + std::string(1016, ' ') + "version\nx\n", INPUT_XPLANE},
        // After an overlong line nothing more is read.
        {"overlong line after the declaration", "<?xml version=\"1.0\"?>\n\n" + fill + "y\n<SimBase.Document>\n", INPUT_INVALID},
        {"overlong blank run after the declaration", "<?xml version=\"1.0\"?>\n\n" + std::string(1500, '\r') + "\n<SimBase.Document>\n", INPUT_INVALID},
    });
}

// UTF-16 with a byte-order mark is detected as its UTF-8 twin with a UTF-8
// mark; UTF-16 that does not decode, or has no mark, is refused.
TEST(DetectInputKind, Utf16Text)
{
    // The u with diaeresis is two bytes in UTF-8 but one 16-bit unit in UTF-16, so the text is not
    // plain ASCII with zero bytes added.
    const std::string fs9 = "[flightplan]\r\ntitle=Z\xC3\xBCrich\r\n";
    const std::string fsx = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<SimBase.Document Type=\"AceXML\">\r\n";
    // Without a mark these bytes are INPUT_XPLANE11, as the Signatures test shows, so the refusals
    // below come from the mark alone.
    const std::string xplane = "I\n1100 Version\n";
    std::string unpaired = Utf16(fs9);
    unpaired.replace(4, 2, "\x00\xD8");  // a high surrogate where "f" was
    // The character past U+FFFF takes a surrogate pair in UTF-16, which must decode and not be
    // refused. The odd-length row keeps its signature intact at the start and is refused for the
    // one byte added at the end. A lone FF is no mark: by itself it matches nothing, and before
    // "[flightplan]" it is just another byte in the line.
    ExpectKinds({
        {"FS9, UTF-16LE", Utf16(fs9), INPUT_FS9},
        {"FS9, UTF-16BE", Utf16(fs9, true), INPUT_FS9},
        {"FSX, UTF-16LE", Utf16(fsx), INPUT_FSX},
        {"FSX, UTF-16BE", Utf16(fsx, true), INPUT_FSX},
        {"FSX, a name past U+FFFF on the second line", Utf16("<?xml?>\n<SimBase.Document \xF0\x9F\x9B\xA9>\n"),
         INPUT_FSX},
        // As its UTF-8 twin, whose mark stands before the "I".
        {"X-Plane, UTF-16LE", Utf16(xplane), INPUT_INVALID},
        {"X-Plane, UTF-8 with a mark", "\xEF\xBB\xBF" + xplane, INPUT_INVALID},
        {"FS9, UTF-16LE, odd number of bytes", Utf16(fs9) + "x", INPUT_INVALID},
        {"FS9, UTF-16LE, unpaired high surrogate", unpaired, INPUT_INVALID},
        {"FS9, UTF-16BE, lone low surrogate", Utf16("[flightplan]\n", true) + "\xDC\x00", INPUT_INVALID},
        {"FS9, UTF-16LE without a mark", Utf16(fs9, false, false), INPUT_INVALID},
        {"FS9, UTF-16BE without a mark", Utf16(fs9, true, false), INPUT_INVALID},
        {"a mark alone", "\xFF\xFE", INPUT_INVALID},
        {"half a mark", "\xFF", INPUT_INVALID},
        {"FF then not FE", "\xFF[flightplan]\n", INPUT_FS9},
    });
}

// Failing to open or read a file gives the same INPUT_INVALID as unknown content, so a caller
// cannot tell the two apart from the kind alone.
TEST(DetectInputKind, FilesThatCannotBeReadAreInvalid)
{
    CTempDir dir;
    EXPECT_EQ(DetectInputKind(dir.Path("missing.pln")), INPUT_INVALID);
    EXPECT_EQ(DetectInputKind(dir.Path("")), INPUT_INVALID);  // the directory itself
    EXPECT_EQ(DetectInputKind(std::string()), INPUT_INVALID);

    // The lower-case "version" makes this INPUT_XPLANE in spite of the 1100, by the same rule as
    // in XPlaneVersionLines. The .fms fixture below gives INPUT_XPLANE11, so the kind comes from
    // the content and not from the file extension.
    WriteFileBytes(dir.Path("plan.fms"), "I\r\n1100 version\r\n");
    EXPECT_EQ(DetectInputKind(dir.Path("plan.fms")), INPUT_XPLANE);
    EXPECT_EQ(DetectInputKind(TestDataPath("fsx_utf16le_bom.pln")), INPUT_FSX);
    EXPECT_EQ(DetectInputKind(TestDataPath("xplane11_1100_version.fms")), INPUT_XPLANE11);
}

}  // namespace
