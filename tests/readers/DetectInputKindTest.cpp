#include <gtest/gtest.h>

#include <sstream>

#include "TestFiles.h"
#include "readers/DetectInputKind.h"

namespace {

struct Row {
    const char* name;
    std::string bytes;
    InputKind expected;
};

void ExpectKinds(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream stream(row.bytes);
        EXPECT_EQ(DetectInputKind(stream), row.expected);
    }
}

TEST(DetectInputKind, Signatures)
{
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
        {"X-Plane capital-V Version", "I\n1100 Version\n", INPUT_INVALID},
        {"X-Plane I with version", "I\n3 version\n", INPUT_XPLANE},
        {"X-Plane A with version", "A\n1100 version\n", INPUT_XPLANE},
        {"X-Plane upper-case VERSION", "I\n3 VERSION\n", INPUT_INVALID},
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

TEST(DetectInputKind, LineEnds)
{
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
    const std::string fill(1023, 'x');
    ExpectKinds({
        {"signature within the first 1023 bytes", std::string(1011, ' ') + "[flightplan]\n", INPUT_FS9},
        {"signature past the first 1023 bytes", fill + "[flightplan]\n", INPUT_INVALID},
        {"X-Plane header of exactly 1023 bytes is read whole", "I\n" + std::string(1016, ' ') + "version\nx\n", INPUT_XPLANE},
        // After an overlong line nothing more is read.
        {"overlong line after the declaration", "<?xml version=\"1.0\"?>\n\n" + fill + "y\n<SimBase.Document>\n", INPUT_INVALID},
        {"overlong blank run after the declaration", "<?xml version=\"1.0\"?>\n\n" + std::string(1500, '\r') + "\n<SimBase.Document>\n", INPUT_INVALID},
    });
}

TEST(DetectInputKind, SixteenBitTextIsInvalid)
{
    // "[flightplan]" in UTF-16LE with a byte-order mark.
    std::string bytes = "\xFF\xFE";
    for (char ch : std::string("[flightplan]\r\n"))
        bytes += std::string{ch, '\0'};
    ExpectKinds({{"UTF-16LE", bytes, INPUT_INVALID}});
}

TEST(DetectInputKind, FilesThatCannotBeReadAreInvalid)
{
    CTempDir dir;
    EXPECT_EQ(DetectInputKind(dir.Path("missing.pln")), INPUT_INVALID);
    EXPECT_EQ(DetectInputKind(dir.Path("")), INPUT_INVALID);  // the directory itself
    EXPECT_EQ(DetectInputKind(std::string()), INPUT_INVALID);

    WriteFileBytes(dir.Path("plan.fms"), "I\r\n1100 version\r\n");
    EXPECT_EQ(DetectInputKind(dir.Path("plan.fms")), INPUT_XPLANE);
}

}  // namespace
