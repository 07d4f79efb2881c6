// Conversions under faults of the file system and of the input: whatever
// happens, one of the three result texts, the matching exit status, an
// earlier output file left byte for byte as it was, and no temporary file
// left beside it.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

const char kEarlier[] = "earlier content\r\n";

// The names in a folder, so that a test can tell that no temporary file stayed.
std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// An X-Plane plan of nWaypoints entries, each line of the same length.
std::string XPlanePlan(std::size_t nWaypoints)
{
    std::string text = "I\n1100 version\nCYCLE 1710\nADEP KSEA\n";
    text.reserve(text.size() + nWaypoints * 40);
    for (std::size_t i = 0; i < nWaypoints; ++i) {
        std::string index = std::to_string(i % 1000000);
        text += "11 W" + std::string(6 - index.size(), '0') + index + " 0.0 47.449889 -122.311778\n";
    }
    return text;
}

// A tmpfs mounted on a folder for the life of the object. Only root can mount;
// Mounted() tells whether it worked. Unmounted in the destructor, lazily, so
// that a test that fails half way leaves no mount behind.
class CScratchMount {
public:
    CScratchMount(std::string strFolder, std::string strOptions)
        : m_strFolder(std::move(strFolder)), m_strOptions(std::move(strOptions))
    {
        m_bMounted = ::geteuid() == 0 &&
            ::mount("tmpfs", m_strFolder.c_str(), "tmpfs", 0, m_strOptions.c_str()) == 0;
    }
    ~CScratchMount()
    {
        if (m_bMounted)
            ::umount2(m_strFolder.c_str(), MNT_DETACH);
    }
    CScratchMount(const CScratchMount&) = delete;
    CScratchMount& operator=(const CScratchMount&) = delete;

    bool Mounted() const { return m_bMounted; }
    bool RemountReadOnly()
    {
        return ::mount(nullptr, m_strFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, m_strOptions.c_str()) == 0;
    }

private:
    std::string m_strFolder;
    std::string m_strOptions;
    bool m_bMounted = false;
};

class ConvertCliFaults : public ::testing::Test {
protected:
    // Converts the worked X-Plane example to output and checks a converting
    // error that left the folder of output as it was.
    void ExpectConvertingErrorLeavesFolderAlone(const std::string& output, const std::string& folder)
    {
        const std::set<std::string> before = FolderEntries(folder);
        const CConvertRun run = RunConvert({m_strInput, output});
        EXPECT_EQ(run.nExitStatus, 2);
        EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kWriteError}));
        EXPECT_EQ(FolderEntries(folder), before);
    }

    CTempDir m_dir;
    std::string m_strInput = TestDataPath("xplane_worked_example.fms");
};

// A disk that fills up while the plan is written: the partial file goes, the
// earlier output stays.
TEST_F(ConvertCliFaults, AFullFileSystemKeepsTheEarlierOutput)
{
    const std::string folder = m_dir.Path("small");
    std::filesystem::create_directory(folder);
    CScratchMount mount(folder, "size=64k");
    if (!mount.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";

    // About 300 KB of output for a 64 KB file system.
    m_strInput = m_dir.Path("long.fms");
    WriteFileBytes(m_strInput, XPlanePlan(1000));
    const std::string earlier = folder + "/earlier.FP";
    WriteFileBytes(earlier, kEarlier);

    ExpectConvertingErrorLeavesFolderAlone(earlier, folder);
    EXPECT_EQ(ReadFileBytes(earlier), kEarlier);
    ExpectConvertingErrorLeavesFolderAlone(folder + "/new.FP", folder);
}

// A folder the program may not write to. Root ignores permission bits, so as
// root the folder is a tmpfs remounted read-only.
TEST_F(ConvertCliFaults, AReadOnlyFolderKeepsTheEarlierOutput)
{
    const std::string folder = m_dir.Path("locked");
    std::filesystem::create_directory(folder);
    const std::string earlier = folder + "/earlier.FP";
    CScratchMount mount(folder, "size=1m");
    WriteFileBytes(earlier, kEarlier);
    if (::geteuid() == 0) {
        if (!mount.Mounted() || !mount.RemountReadOnly())
            GTEST_SKIP() << "as root a read-only folder needs a read-only mount, which failed here";
    } else {
        // Without root, a folder and a file we may not write (a writable
        // file in a locked folder is rewritten in place, as it should be).
        std::filesystem::permissions(earlier, std::filesystem::perms::owner_read);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }

    ExpectConvertingErrorLeavesFolderAlone(earlier, folder);
    EXPECT_EQ(ReadFileBytes(earlier), kEarlier);
    ExpectConvertingErrorLeavesFolderAlone(folder + "/new.FP", folder);
}

// A folder where a batch's NAME.FP would go is refused and left as it was.
// (Given as OUTPUT, a folder is where the plan goes: OUTPUT/NAME.FP.)
TEST_F(ConvertCliFaults, AnOutputThatIsAFolderStaysAFolder)
{
    const std::string output = m_dir.Path("folder.FP");
    std::filesystem::create_directory(output);
    WriteFileBytes(output + "/inside", kEarlier);
    m_strInput = m_dir.Path("folder.fms");
    WriteFileBytes(m_strInput, ReadTestData("xplane_worked_example.fms"));

    const std::set<std::string> before = FolderEntries(m_dir.Path(""));
    const CConvertRun run = RunConvert({"-d", m_dir.Path(""), m_strInput});
    EXPECT_EQ(run.nExitStatus, 2);
    EXPECT_TRUE(run.strErr.starts_with(WarningLine(m_strInput) + "routemill-convert: " + output +
                                       ": cannot write: it is a folder\n"))
        << run.strErr;
    EXPECT_EQ(FolderEntries(m_dir.Path("")), before);
    EXPECT_TRUE(std::filesystem::is_directory(output));
    EXPECT_EQ(FolderEntries(output), std::set<std::string>{"inside"});
}

// Pipes nobody reads from or writes to must not hang the conversion.
TEST_F(ConvertCliFaults, NamedPipesDoNotBlock)
{
    const std::string pipe = m_dir.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    ExpectConvertingErrorLeavesFolderAlone(pipe, m_dir.Path(""));

    const CConvertRun run = RunConvert({pipe, m_dir.Path("out.FP")});
    EXPECT_EQ(run.nExitStatus, 1);
    EXPECT_EQ(run.strOut, Lines({kInvalid, kReadError}));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("out.FP")));
}

// A plan converted over itself is refused, as cp refuses "cp a a": on the
// command line it is only ever a typo, and the plan would be lost.
TEST_F(ConvertCliFaults, InputAndOutputMayNotBeTheSameFile)
{
    const std::string path = m_dir.Path("plan.fms");
    WriteFileBytes(path, ReadTestData("xplane_worked_example.fms"));
    const CConvertRun run = RunConvert({path, path});
    EXPECT_EQ(run.nExitStatus, 64);
    EXPECT_EQ(run.strOut, "");
    EXPECT_EQ(run.strErr, "routemill-convert: " + path + ": the output is the input file " + path + "; nothing was written\n");
    EXPECT_EQ(ReadFileBytes(path), ReadTestData("xplane_worked_example.fms"));
    EXPECT_EQ(FolderEntries(m_dir.Path("")), std::set<std::string>{"plan.fms"});
}

// Files in a 16-bit encoding without a byte-order mark are not recognised:
// every other byte is a NUL, which ends each line's text at its first
// character. (With a mark they are read; see ConvertFlightPlan.SameRouteSameFile.)
TEST_F(ConvertCliFaults, SixteenBitTextIsNotAFlightPlan)
{
    auto encode = [](std::string_view text, bool bBigEndian) {
        std::string bytes;
        for (char c : text) {
            bytes += bBigEndian ? '\0' : c;
            bytes += bBigEndian ? c : '\0';
        }
        return bytes;
    };
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"FS9, UTF-16 LE", encode("[flightplan]\r\ndeparture_id=ABCD, N51* 28.65', W000* 27.70', +0\r\n", false)},
        {"FSX, UTF-16 LE", encode("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<SimBase.Document>\r\n", false)},
        {"X-Plane, UTF-16 BE", encode("I\n1100 version\nCYCLE 1\nADEP KSEA\n1 KSEA 0 47.4 -122.3\n", true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = m_dir.Path("wide.pln");
        const std::string output = m_dir.Path("out.FP");
        WriteFileBytes(input, row.bytes);
        WriteFileBytes(output, kEarlier);
        const CConvertRun run = RunConvert({input, output});
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(run.strOut, Lines({kInvalid, kReadError}));
        EXPECT_EQ(ReadFileBytes(output), kEarlier);
    }
}

// NUL bytes, raw or as the character reference "&#0;", end a text where they
// stand; none reaches the output, which stays well-formed.
TEST_F(ConvertCliFaults, NulBytesNeverReachTheOutput)
{
    using namespace std::string_literals;
    struct Row {
        const char* name;
        std::string bytes;  // empty: the fixture named by fixture
        const char* fixture;
        int nExitStatus;
        const char* departure;
        std::vector<std::string> waypoints;
    };
    const Row rows[] = {
        {"X-Plane entry cut short by a NUL is skipped",
         "I\n1100 version\nCYCLE 1\nADEP KSEA\n1 KSEA\0 0 47.4 -122.3\n11 SEA 0 47.4 -122.3\n"s, nullptr, 0, "",
         {"SEA"}},
        {"FS9 waypoint cut short by a NUL fails the read",
         "[flightplan]\ndeparture_id=AB\0CD\nwaypoint.0=AB\0CD, A, N51* 28.65', W000* 27.70', +0,\n"s, nullptr, 1, "", {}},
        {"FSX document with a raw NUL does not parse",
         "<?xml version=\"1.0\"?>\n<SimBase.Document><FlightPlan.FlightPlan><DepartureID>AB\0CD</DepartureID>"
         "<DestinationID>WXYZ</DestinationID></FlightPlan.FlightPlan></SimBase.Document>\n"s,
         nullptr, 1, "", {}},
        {"FSX character reference &#0; ends the name", "", "fsx_nul_character_reference.pln", 0, "AB", {"WP", "KOPEX"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = row.fixture ? TestDataPath(row.fixture) : m_dir.Path("nul.pln");
        if (!row.fixture)
            WriteFileBytes(input, row.bytes);
        const std::string output = m_dir.Path("out.FP");
        WriteFileBytes(output, kEarlier);
        const CConvertRun run = RunConvert({input, output});
        EXPECT_EQ(run.nExitStatus, row.nExitStatus) << run.strOut;
        const std::string written = ReadFileBytes(output);
        if (row.nExitStatus != 0) {
            EXPECT_TRUE(run.strOut.ends_with(Lines({kReadError})));
            EXPECT_EQ(written, kEarlier);
            continue;
        }
        EXPECT_EQ(written.find('\0'), std::string::npos);
        TiXmlDocument document;
        document.Parse(written.c_str());
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        const TiXmlHandle root = TiXmlHandle(&document).FirstChildElement("FLIGHTPLAN");
        const TiXmlElement* origin = root.FirstChildElement("OriginAirport").ToElement();
        ASSERT_TRUE(origin);
        EXPECT_STREQ(origin->GetText() ? origin->GetText() : "", row.departure);
        std::vector<std::string> names;
        for (const TiXmlElement* leg = root.FirstChildElement("ROUTE").FirstChildElement("LEGS")
                                           .FirstChildElement("Route_Waypoint").ToElement();
             leg; leg = leg->NextSiblingElement("Route_Waypoint")) {
            const char* name = leg->FirstChildElement("Name") ? leg->FirstChildElement("Name")->GetText() : nullptr;
            names.emplace_back(name ? name : "");
        }
        EXPECT_EQ(names, row.waypoints);
    }
}

// A UTF-8 sequence cut off by the end of the file once sent TinyXML reading
// past its buffer (seen under valgrind); now an ordinary reading error.
TEST_F(ConvertCliFaults, Utf8SequenceCutOffAtTheEndIsAReadingError)
{
    const std::string output = m_dir.Path("out.FP");
    WriteFileBytes(output, kEarlier);
    const CConvertRun run = RunConvert({TestDataPath("fsx_truncated_utf8_at_end.pln"), output});
    EXPECT_EQ(run.nExitStatus, 1);
    EXPECT_EQ(run.strOut, Lines({kFsxDetected, kReadError}));
    EXPECT_EQ(ReadFileBytes(output), kEarlier);
}

}  // namespace
