/*
 * Checks the flight plan XML writer byte for byte, first in memory and then through files on disk.
 * The in-memory tests build a plan, write it to a string stream and compare the result with text
 * assembled from literals, so the expected bytes never come from the writer itself. The coordinate
 * formatter is compared with std::to_chars over chosen and random doubles. The file tests share a
 * fixture with a temporary folder and check both the reported result and which names remain in
 * that folder afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <new>
#include <random>
#include <sstream>

#include "PlanTexts.h"
#include "TestFiles.h"
#include "model/FlightPlan.h"
#include "savefile/OutputFile.h"
#include "writer/WriteOutputPlan.h"

namespace {

void AddWaypoint(CFlightPlan& plan, const std::string& name, double dLatitude, double dLongitude)
{
    auto waypoint = std::make_unique<CWaypoint>();
    waypoint->SetFromDegrees(name, dLatitude, dLongitude);
    plan.m_waypoints.push_back(std::move(waypoint));
}

// A failed write is recorded without ending the test, so the caller still gets whatever reached
// the stream and its comparison shows how far the writer came.
std::string Written(const CFlightPlan& plan)
{
    std::ostringstream stream;
    EXPECT_TRUE(WriteOutputPlan(plan, stream));
    return stream.str();
}

// The waypoint block as it must appear, for a name and the two coordinate texts.
std::string Block(const std::string& name, const std::string& latitude, const std::string& longitude)
{
    // The name goes in as given, without escaping, and the coordinates are ready-made texts, so no
    // formatting code under test shapes the expected bytes.
    return "\t\t\t<Route_Waypoint>\r\n"
           "\t\t\t\t<Name>" + name + "</Name>\r\n"
           "\t\t\t\t<Type>Normal</Type>\r\n"
           "\t\t\t\t<Latitude>" + latitude + "</Latitude>\r\n"
           "\t\t\t\t<Longitude>" + longitude + "</Longitude>\r\n"
           "\t\t\t\t<Speed>0</Speed>\r\n"
           "\t\t\t\t<Altitude>0</Altitude>\r\n"
           "\t\t\t\t<AltitudeCons>0</AltitudeCons>\r\n"
           "\t\t\t\t<AltitudeRestriction>none</AltitudeRestriction>\r\n"
           "\t\t\t</Route_Waypoint>\r\n";
}

const CFlightPlan& WorkedExamplePlan()
{
    // The lambda runs once, on the first call. Filling the plan on each call would append the two
    // waypoints again, and later tests would see four or more.
    static const CFlightPlan& plan = [] () -> const CFlightPlan& {
        static CFlightPlan example;
        example.m_strDeparture = "KSEA";
        example.m_strDestination = "KPDX";
        AddWaypoint(example, "KSEA", 47.449889, -122.311778);
        AddWaypoint(example, "KPDX", 45.588722, -122.5975);
        return example;
    }();
    return plan;
}

// Built during static initialisation, which works because Block uses only its arguments and
// literals, no other global.
const std::string kWorkedExample =
    "<FLIGHTPLAN>\r\n"
    "\t<OriginAirport>KSEA</OriginAirport>\r\n"
    "\t<DestinationAirport>KPDX</DestinationAirport>\r\n"
    "\t<ROUTE>\r\n"
    "\t\t<LEGS>\r\n" +
    Block("KSEA", "47.449889", "-122.311778") + Block("KPDX", "45.588722", "-122.597500") +
    "\t\t</LEGS>\r\n"
    "\t</ROUTE>\r\n"
    "</FLIGHTPLAN>\r\n";

TEST(WriteOutputPlan, EmptyPlanIsEightLines)
{
    CFlightPlan plan;
    const std::string written = Written(plan);
    EXPECT_EQ(written, kEmptyPlan);
    // The size pins the expected constant too: a slip made in both the writer and kEmptyPlan would
    // still have to keep 149 bytes.
    EXPECT_EQ(written.size(), 149u);
}

TEST(WriteOutputPlan, WorkedExample)
{
    const std::string written = Written(WorkedExamplePlan());
    EXPECT_EQ(written, kWorkedExample);
    // 149 bytes of the empty plan, 8 for the two airport codes and two blocks of 306 give 769. The
    // 28 lines are the 8 of the empty plan plus 10 for each waypoint.
    EXPECT_EQ(written.size(), 769u);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 28);
}

TEST(WriteWaypointXml, CoordinatesHaveSixDecimals)
{
    struct Row {
        const char* name;
        double dValue;
        const char* expected;
    };
    // The sign survives rounding to zero, so -0.0000001 is written as -0.000000. The "rounded up"
    // value lies just above half a unit of the sixth decimal, which keeps it clear of the tie
    // rule.
    const Row rows[] = {
        {"zero", 0.0, "0.000000"},
        {"negative zero", -0.0, "-0.000000"},
        {"negative rounding to zero", -0.0000001, "-0.000000"},
        {"one decimal", 12.5, "12.500000"},
        {"four decimals", 47.4499, "47.449900"},
        {"rounded at the sixth", -122.3117784, "-122.311778"},
        {"rounded up", 0.0000005000001, "0.000001"},
        {"large", 1234567.25, "1234567.250000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWaypoint waypoint;
        waypoint.SetFromDegrees("P", row.dValue, row.dValue);
        std::ostringstream stream;
        WriteWaypointXml(waypoint, stream);
        const std::string text = row.expected;
        EXPECT_EQ(stream.str(), Block("P", text, text));
    }
}

// The coordinate formatter's integer path gives the bytes of
// std::to_chars(fixed, 6) for every double: ties (x * 10^6 exactly half way,
// rounded to even), values that round to zero, the largest values of the
// fast path and those beyond it, and a large random sample of bit patterns
// and of coordinates.
TEST(FormatCoordinate, SameBytesAsToChars)
{
    auto expectSame = [](double dValue) {
        char expected[kCoordinateBufferSize];
        char actual[kCoordinateBufferSize];
        // std::to_chars writes no terminating zero, so the string is built from the range up to
        // the returned end. The buffer must hold 317 characters for the longest finite double:
        // sign, 309 digits, point and six decimals.
        const std::string wanted(expected,
            std::to_chars(expected, expected + sizeof expected, dValue, std::chars_format::fixed, 6).ptr);
        const std::string got(actual, FormatCoordinate(actual, dValue));
        EXPECT_EQ(got, wanted) << std::hexfloat << dValue;
        return got == wanted;
    };
    // A tie needs an odd multiple of 1/128, since 10^6 contains the factor 2 just six times. For
    // example 1/128 is 7812.5 millionths and gives 0.007812, while 3/128 is 23437.5 and gives
    // 0.023438. From 2^52 upwards a double has no fraction left.
    const double rows[] = {
        0.0, -0.0, 12.5, 47.4499, -122.3117784, -0.0000001, 0.0000005, -0.0000005, 0.0000015,
        0x1p-7, 3 * 0x1p-7, -5 * 0x1p-7, 0x1p-20, 0x1p-21, 0x1p-74, 0x1p-75, 0x1p-76, 0x1p-1074,
        -0x1p-1074, 0x1p52 - 0.5, 0x1p52, 0x1p52 + 1, 0x1p53 - 1, 0x1p53, -0x1p53, 0x1.fffffffffffffp52, 1e300, -1e300,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 90.0, -90.0, 180.0, -180.0, 179.9999995, 0.9999995,
    };
    for (const double dValue : rows)
        expectSame(dValue);

    // The fixed seed repeats the same bit patterns on each run, so a reported difference can be
    // reproduced.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
    int nDifferent = 0;
    // Stops once five differences are counted, so a broken formatter does not flood the log with
    // failures.
    for (int i = 0; i < 200000 && nDifferent < 5; ++i) {
        nDifferent += !expectSame(std::bit_cast<double>(random()));
        nDifferent += !expectSame(coordinate(random));
        // Exact ties and their neighbours: k / 2^j for small j.
        const double dTie = static_cast<double>(static_cast<std::int64_t>(random() % 400000000) - 200000000)
            / static_cast<double>(1u << (random() % 24));
        nDifferent += !expectSame(dTie);
        // One step towards zero from a tie is no longer half way and must round towards zero,
        // whatever the even rule chose for the tie.
        nDifferent += !expectSame(std::nextafter(dTie, 0.0));
    }
}

TEST(WriteOutputPlan, EscapesMarkupInNames)
{
    CFlightPlan plan;
    plan.m_strDeparture = "A&B";
    plan.m_strDestination = "<C>";
    // Quotes need no escaping in element text and stay as they are. The last byte, B0, is not
    // valid UTF-8 on its own and must still pass through unchanged.
    AddWaypoint(plan, "x&<y>\"'\xC3\xA4\xB0", 1.0, 2.0);
    const std::string written = Written(plan);
    EXPECT_NE(written.find("\t<OriginAirport>A&amp;B</OriginAirport>\r\n"), std::string::npos);
    EXPECT_NE(written.find("\t<DestinationAirport>&lt;C&gt;</DestinationAirport>\r\n"), std::string::npos);
    EXPECT_NE(written.find("\t\t\t\t<Name>x&amp;&lt;y&gt;\"'\xC3\xA4\xB0</Name>\r\n"), std::string::npos);
}

TEST(WriteOutputPlan, SameBytesUnderACommaDecimalLocale)
{
    // The object has to outlive the write below. A writer that took its decimal point from the
    // locale would give 47,449889 here.
    CCommaDecimalLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed (scripts/install-deps generates it)";
    EXPECT_EQ(Written(WorkedExamplePlan()), kWorkedExample);
}

// Writing through the file system: the result, and what is left on disk.
class WriteOutputPlanFile : public ::testing::Test {
protected:
    // Names in the folder other than the expected ones (temporary files left behind).
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path("")))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    CTempDir m_dir;
};

TEST_F(WriteOutputPlanFile, CreatesANewFileWithUmaskPermissions)
{
#ifdef _WIN32
    GTEST_SKIP() << "a Windows file has no mode bits: its folder's access list says who may use it";
#endif
    // The umask belongs to the whole process, so it is put back before the first ASSERT that could
    // leave the test early. With 022, a file created with 0666 ends up as 0644, whatever umask the
    // tests were started with.
    const mode_t previous = ::umask(022);
    const std::string path = m_dir.Path("out.FP");
    EXPECT_TRUE(WriteOutputPlan(WorkedExamplePlan(), path));
    ::umask(previous);
    EXPECT_EQ(ReadFileBytes(path), kWorkedExample);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.FP"});
}

TEST_F(WriteOutputPlanFile, FailuresLeaveNothingBehind)
{
    EXPECT_FALSE(WriteOutputPlan(CFlightPlan(), ""));
    EXPECT_FALSE(WriteOutputPlan(CFlightPlan(), m_dir.Path("missing/out.FP")));
    std::filesystem::create_directory(m_dir.Path("folder"));
    EXPECT_FALSE(WriteOutputPlan(CFlightPlan(), m_dir.Path("folder")));
    // A temporary file left beside the target would appear in this list; one left inside the
    // folder would fail the check after it.
    EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path("folder")));
}

TEST_F(WriteOutputPlanFile, AFullDeviceIsAFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full (wine would reach Linux's /dev/full)";
#endif
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full not available";
    // The device opens normally and fails on writing with "no space left", so this covers errors
    // that appear only after a successful open.
    EXPECT_FALSE(WriteOutputPlan(WorkedExamplePlan(), "/dev/full"));
}

// Memory that runs out while the content is made is a failure with its
// reason: a file rewritten in place (it has a second name) gets its earlier
// content back first, and a new file is not left behind.
TEST_F(WriteOutputPlanFile, RunningOutOfMemoryKeepsTheEarlierFile)
{
    // Shorter than the 10000 bytes supplied before the failure, so putting the earlier content
    // back may also mean cutting the file to its old length.
    const std::string earlier(3000, 'e');
    const std::string path = m_dir.Path("out.FP");
    WriteFileBytes(path, earlier);
    std::filesystem::create_hard_link(path, m_dir.Path("second.FP"));
    for (const bool bExisting : {true, false}) {
        SCOPED_TRACE(bExisting ? "rewritten in place" : "a new file");
        const std::string output = bExisting ? path : m_dir.Path("new.FP");
        int nPieces = 0;
        std::string strError;
        const bool bSaved = SaveOutputFile(
            output,
            [&nPieces](std::string& piece) {
                // The first two calls each deliver 5000 bytes and the third throws. SaveOutputFile
                // must turn the exception into false and a reason rather than let it escape.
                if (++nPieces > 2)
                    throw std::bad_alloc();
                piece.assign(5000, 'n');
                return true;
            },
            strError);
        EXPECT_FALSE(bSaved);
        EXPECT_EQ(strError, "out of memory");
    }
    EXPECT_EQ(ReadFileBytes(path), earlier);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.FP", "second.FP"}));
}

TEST_F(WriteOutputPlanFile, ADeviceIsWrittenDirectly)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows' null device is NUL, written directly in SaveOutputFileWin32.Device";
#endif
    if (::access("/dev/null", W_OK) != 0)
        GTEST_SKIP() << "/dev/null not available";
    EXPECT_TRUE(WriteOutputPlan(WorkedExamplePlan(), "/dev/null"));
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // Renaming a finished temporary file over the path would, given the rights, replace the device
    // with an ordinary file; it must still be a character device.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
