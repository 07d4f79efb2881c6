#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "TestFiles.h"
#include "readers/DetectInputKind.h"

namespace {

// UTF-16 (little-endian unless bBigEndian) of ASCII text, without a byte-order mark.
std::string Utf16(const std::string& text, bool bBigEndian = false)
{
    std::string bytes;
    for (char ch : text)
        bytes += bBigEndian ? std::string{'\0', ch} : std::string{ch, '\0'};
    return bytes;
}

// Files that detection refuses, one row for each thing the description can
// tell about them. Each file is refused by detection too: the description
// explains that result and never contradicts it.
TEST(DescribeRefusedInput, TellsWhatTheFileIs)
{
    const std::string longLine(1024, 'x');
    struct Row {
        const char* name;
        const char* fixture;  // a file in tests/data, or nullptr for bytes
        std::string bytes;
        std::string expected;
    };
    const Row rows[] = {
        {"empty file", nullptr, "", "empty file"},
        {"UTF-16LE with a byte-order mark", "fsx_utf16le_bom.pln", "", "UTF-16 text; save it as UTF-8"},
        {"UTF-16BE with a byte-order mark", nullptr, "\xFE\xFF" + Utf16("[flightplan]\r\n", true),
         "UTF-16 text; save it as UTF-8"},
        {"UTF-16LE without a byte-order mark", nullptr, Utf16("I\r\n3 version\r\n"), "UTF-16 text; save it as UTF-8"},
        {"UTF-16BE without a byte-order mark", nullptr, Utf16("[flightplan]\r\n", true),
         "UTF-16 text; save it as UTF-8"},
        {"X-Plane 11 plan", "xplane11_1100_version.fms", "",
         "an X-Plane 11 or later plan (\"1100 Version\" layout), which is not read; only the older \"3 version\" "
         "layout is"},
        {"X-Plane 11 plan with CR LF and first line A", nullptr, "A\r\n1100 Version\r\n",
         "an X-Plane 11 or later plan (\"1100 Version\" layout), which is not read; only the older \"3 version\" "
         "layout is"},
        {"X-Plane plan with an upper-case version", "xplane_upper_case_version.fms", "",
         "an X-Plane plan whose second line \"3 VERSION\" does not say \"version\" in lower case"},
        {"X-Plane first line without a version", nullptr, "I\n1\n",
         "starts like an X-Plane plan, but the second line \"1\" does not name the version"},
        {"X-Plane first line alone", nullptr, "I",
         "starts like an X-Plane plan, but the second line \"\" does not name the version"},
        {"signature beyond the first 1023 bytes", nullptr, longLine + "[flightplan]\n",
         "the first line is over 1023 bytes long, with no plan signature in its first 1023"},
        {"first line empty", nullptr, "\r\n[flightplan]\r\n",
         "the first line is empty; a plan names its kind on the first line"},
        {"XML of another kind", nullptr, "<?xml version=\"1.0\"?>\n<gpx>\n",
         "XML, but not an FSX plan: SimBase.Document does not follow the declaration"},
        {"XML declaration alone", nullptr, "<?xml version=\"1.0\"?>",
         "XML, but not an FSX plan: SimBase.Document does not follow the declaration"},
        {"another tool's plan", nullptr, "[FSCFP]\r\nDepartAPCode=LIDT\r\n",
         "not an FS9, FSX or X-Plane plan (the first line is \"[FSCFP]\")"},
        {"long first line cut in the excerpt", nullptr, std::string(50, 'a') + "\n",
         "not an FS9, FSX or X-Plane plan (the first line is \"" + std::string(40, 'a') + "...\")"},
        {"binary bytes escaped", nullptr, std::string("\x89PNG\r\n\x1A\n\0\0", 10),
         "not an FS9, FSX or X-Plane plan (the first line is \"\\x89PNG\")"},
        {"starts with a NUL", nullptr, std::string("\0[flightplan]\n", 14),
         "not an FS9, FSX or X-Plane plan (the first line is \"\\x00[flightplan]\")"},
    };
    CTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = dir.Path("input");
        if (row.fixture)
            path = TestDataPath(row.fixture);
        else
            WriteFileBytes(path, row.bytes);
        ASSERT_EQ(DetectInputKind(path), INPUT_INVALID);
        EXPECT_EQ(DescribeRefusedInput(path), row.expected);
    }
}

#ifndef _WIN32  // named pipes and /proc
// What cannot be opened or read is told by the system's text.
TEST(DescribeRefusedInput, FilesThatCannotBeRead)
{
    CTempDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Row rows[] = {
        {"missing file", dir.Path("missing.pln"), "No such file or directory"},
        {"empty path", "", "No such file or directory"},
        {"directory", dir.Path(""), "Is a directory"},
        {"named pipe", dir.Path("pipe"), "is a named pipe, not a file"},
        {"read error", "/proc/self/mem", "read error: Input/output error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DescribeRefusedInput(row.path), row.expected);
    }
}
#endif

}  // namespace
