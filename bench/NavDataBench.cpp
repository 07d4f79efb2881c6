// Placing a 20-point plan from X-Plane 12-sized navigation data: a
// 250,000-line earth_fix.dat and a 360 MB apt.dat of our own making, shaped
// like the real ones. The goals: 1 s at first use (no index of apt.dat yet),
// 0.2 s once the index is in the cache folder, 50 MB of memory beyond what
// the process held before.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "navdata/ResolveRoute.h"
#include "navdata/XPlaneSource.h"

namespace {

// Generates synthetic navigation files in a temporary folder and times how long a fixed route
// takes to be placed from them, with and without a cached index. The data is built once, on the
// first call of BenchData, and both benchmarks share it. The generators and RoutePlan have to
// agree on idents, region and route ends, so these come from common constants and from
// RouteFixIdent. Memory is measured in a child process: the program starts itself again with an
// environment variable set, and a static initializer does the work there and exits before main.
constexpr int kFixLines = 250'000;
constexpr int kAirports = 38'000;
constexpr int kRouteFixes = 18;

// A writer of large text files through a buffer of its own.
class CBufferedFile {
public:
    explicit CBufferedFile(const std::string& strPath) : m_pFile(std::fopen(strPath.c_str(), "wb")) {}
    ~CBufferedFile()
    {
        // The tail still in the buffer must reach the file before it is closed, or the last lines
        // would be missing.
        Flush();
        if (m_pFile)
            std::fclose(m_pFile);
    }
    void Add(std::string_view text)
    {
        m_strBuffer.append(text);
        // Only Add checks the size, so numbers may carry the buffer a little past 1 MiB until the
        // next piece of text writes it out.
        if (m_strBuffer.size() > (1u << 20))
            Flush();
    }
    void AddNumber(double dValue, int nDecimals)
    {
        // Callers pass degrees with at most 9 decimals: -179.123456789 takes 14 of the 32
        // characters. to_chars writes no terminating zero, hence the append up to result.ptr.
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, dValue, std::chars_format::fixed, nDecimals);
        m_strBuffer.append(text, result.ptr);
    }
    void Flush()
    {
        if (m_pFile && !m_strBuffer.empty())
            std::fwrite(m_strBuffer.data(), 1, m_strBuffer.size(), m_pFile);
        // Cleared even when the file could not be opened, so that the buffer does not grow with
        // the whole text.
        m_strBuffer.clear();
    }

private:
    std::FILE* m_pFile;
    std::string m_strBuffer;
};

// A linear congruential generator with a fixed seed: each writer starts its own, so every run
// makes the same files and timings stay comparable.
class CRandom {
public:
    unsigned Next()
    {
        m_nState = m_nState * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so only the upper 31 of the
        // 64 are used.
        return static_cast<unsigned>(m_nState >> 33);
    }
    // Has a million steps and leaves out dHigh: between 0 and 10, a remainder of 500,000 gives 5.0
    // and the largest, 999,999, gives 9.99999.
    double Between(double dLow, double dHigh) { return dLow + (dHigh - dLow) * (Next() % 1000000) / 1000000.0; }

private:
    unsigned long long m_nState = 42;
};

// Writes nValue in base 26 with A as zero, filled from the right: Letters(27, 3) is "ABB". Values
// of 26^nLength or more lose their upper digits and so repeat earlier texts.
std::string Letters(unsigned nValue, int nLength)
{
    std::string strText(static_cast<std::size_t>(nLength), 'A');
    for (int i = nLength - 1; i >= 0; --i, nValue /= 26)
        strText[static_cast<std::size_t>(i)] = static_cast<char>('A' + nValue % 26);
    return strText;
}

// Frankfurt to Munich, the route's fixes on the way; each also far away once.
constexpr double kDepartureLatitude = 50.0333, kDepartureLongitude = 8.5706;
constexpr double kDestinationLatitude = 48.3538, kDestinationLongitude = 11.7861;

// Gives "RTAAA" for 0 up to "RTAAR" for 17. WriteFixes and RoutePlan both call it, which is what
// makes the plan's idents findable in the file.
std::string RouteFixIdent(int i)
{
    return "RT" + Letters(static_cast<unsigned>(i), 3);
}

void WriteFixes(const std::string& strPath)
{
    CBufferedFile file(strPath);
    CRandom random;
    file.Add("I\n1200 Version - data cycle 2401, build 20240104, metadata FixXP1200. Made for Routemill's benchmark.\n");
    static const char* const kRegions[] = {"ED", "LF", "EG", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "Y1", "ZB"};
    for (int nLine = 0; nLine < kFixLines; ++nLine) {
        double dLatitude = random.Between(-60.0, 70.0);
        double dLongitude = random.Between(-180.0, 180.0);
        std::string strIdent = Letters(random.Next() % (26u * 26 * 26 * 26 * 26), 5);
        std::string strRegion = kRegions[random.Next() % 12];
        // The route's fixes, spread over the file, and their namesakes far away.
        const int nStep = kFixLines / (2 * kRouteFixes);
        if (nLine % nStep == 0 && nLine / nStep < 2 * kRouteFixes) {
            const int nFix = (nLine / nStep) % kRouteFixes;
            // Runs from 1/19 to 18/19, so no fix falls on either airport.
            const double dShare = (nFix + 1.0) / (kRouteFixes + 1.0);
            strIdent = RouteFixIdent(nFix);
            strRegion = "ED";
            // The first 18 of these lines lie on the route; the other 18 repeat ident and region
            // but keep their random position, so ident and region alone cannot tell the two apart.
            if (nLine / nStep < kRouteFixes) {
                dLatitude = kDepartureLatitude + (kDestinationLatitude - kDepartureLatitude) * dShare;
                dLongitude = kDepartureLongitude + (kDestinationLongitude - kDepartureLongitude) * dShare;
            }
        }
        // A minus sign takes the place of one space, here and before the longitude.
        file.Add(dLatitude < 0 ? "" : " ");
        file.AddNumber(dLatitude, 9);
        file.Add(dLongitude < 0 ? "  " : "   ");
        file.AddNumber(dLongitude, 9);
        file.Add(" ");
        file.Add(strIdent);
        // Every seventh line gets four random letters instead of ENRT. As 6944 is 7 * 992, the
        // lines of the route's fixes are all among them.
        file.Add(nLine % 7 == 0 ? " " + Letters(random.Next() % 456976u, 4) : std::string(" ENRT"));
        file.Add(" ");
        file.Add(strRegion);
        file.Add(nLine % 7 == 0 ? " 4194309" : " 2097236");
        file.Add(nLine % 3 == 0 ? " " + strIdent + "\n" : std::string("\n"));
    }
    file.Add("99\n");
}

// Airports of about 9.5 kB each, as a real apt.dat averages: header, 1302
// rows, runways, pavement outlines, taxi routes, gates.
void WriteAirports(const std::string& strPath)
{
    CBufferedFile file(strPath);
    CRandom random;
    file.Add("I\n1200 Version - data cycle 2401, build 20240104, metadata AptXP1200. Made for Routemill's benchmark.\n\n");
    for (int nAirport = 0; nAirport < kAirports; ++nAirport) {
        // There are 17,576 three-letter texts for 38,000 airports, so idents recur: airports 0 and
        // 17,576 are both "XAAA". The leading X keeps them all distinct from EDDF and EDDM.
        std::string strIdent = "X" + Letters(static_cast<unsigned>(nAirport), 3);
        double dLatitude = random.Between(-60.0, 70.0);
        double dLongitude = random.Between(-180.0, 180.0);
        // The departure is airport 12,666, a third of the way in, and the destination the last but
        // one, so a scan from the start must read nearly the whole file to meet both.
        if (nAirport == kAirports / 3) {
            strIdent = "EDDF";
            dLatitude = kDepartureLatitude;
            dLongitude = kDepartureLongitude;
        } else if (nAirport == kAirports - 2) {
            strIdent = "EDDM";
            dLatitude = kDestinationLatitude;
            dLongitude = kDestinationLongitude;
        }
        file.Add("1   1234 0 0 " + strIdent + " Airport number " + std::to_string(nAirport) + "\n");
        file.Add("1302 city Somewhere\n1302 country Nowhere\n1302 datum_lat ");
        file.AddNumber(dLatitude, 6);
        file.Add("\n1302 datum_lon ");
        file.AddNumber(dLongitude, 6);
        file.Add("\n1302 gui_label 3D\n1302 iata_code\n1302 icao_code " + strIdent +
                 "\n1302 region_code ED\n1302 state Somewhere\n1302 transition_alt 5000\n");
        // Two parallel runways 0.01 degrees of latitude apart, each reaching 0.02 degrees of
        // longitude to either side of the airport's position.
        for (int nRunway = 0; nRunway < 2; ++nRunway) {
            file.Add("100 45.00 1 0 0.25 1 2 1 09L ");
            file.AddNumber(dLatitude + 0.01 * nRunway, 8);
            file.Add(" ");
            file.AddNumber(dLongitude - 0.02, 8);
            file.Add(" 0.00 0.00 3 2 1 0 27R ");
            file.AddNumber(dLatitude + 0.01 * nRunway, 8);
            file.Add(" ");
            file.AddNumber(dLongitude + 0.02, 8);
            file.Add(" 0.00 0.00 3 2 1 0\n");
        }
        file.Add("110 1 0.25 0.00 Apron\n");
        for (int i = 0; i < 125; ++i) {
            file.Add(i % 5 == 0 ? "112 " : "111 ");
            file.AddNumber(dLatitude + 0.0001 * i, 8);
            file.Add(" ");
            file.AddNumber(dLongitude + 0.0001 * i, 8);
            file.Add(i % 5 == 0 ? " 50.0000 50.0001 51 102\n" : "\n");
        }
        file.Add("113 50.00000000 008.00000000\n");
        file.Add("1200\n");
        for (int i = 0; i < 62; ++i) {
            file.Add("1201 ");
            file.AddNumber(dLatitude + 0.0002 * i, 8);
            file.Add(" ");
            file.AddNumber(dLongitude + 0.0002 * i, 8);
            file.Add(" both " + std::to_string(i) + " _start\n");
        }
        // One edge fewer than the 62 nodes above, so that the last, 60 to 61, still names an
        // existing node.
        for (int i = 0; i < 61; ++i)
            file.Add("1202 " + std::to_string(i) + " " + std::to_string(i + 1) + " twoway taxiway_E A\n");
        for (int i = 0; i < 6; ++i)
            file.Add("1300 50.03000000 008.55000000 260.00 gate jets|turboprops Gate " + std::to_string(i) + "\n");
    }
    file.Add("99\n");
}

// The data in an X-Plane 12 installation of its own, made once per run.
class CBenchData {
public:
    CBenchData()
    {
        // An array rather than a pointer to the literal, because mkdtemp writes the chosen name
        // over the X's. On failure m_strFolder stays empty, which Ready reports.
        char folder[] = "/tmp/routemill-navbench-XXXXXX";
        if (!::mkdtemp(folder))
            return;
        m_strFolder = folder;
        const std::filesystem::path root(m_strFolder);
        std::filesystem::create_directories(root / "X-Plane 12/Resources/default data");
        std::filesystem::create_directories(root / "X-Plane 12/Global Scenery/Global Airports/Earth nav data");
        WriteFixes((root / "X-Plane 12/Resources/default data/earth_fix.dat").string());
        WriteAirports((root / "X-Plane 12/Global Scenery/Global Airports/Earth nav data/apt.dat").string());
        // The size is complete here because WriteAirports has returned, and its file was flushed
        // and closed on the way out.
        m_dAptMiB = static_cast<double>(std::filesystem::file_size(
                        root / "X-Plane 12/Global Scenery/Global Airports/Earth nav data/apt.dat")) /
                    (1024.0 * 1024.0);
    }
    ~CBenchData()
    {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!m_strFolder.empty())
            std::filesystem::remove_all(m_strFolder, ec);
    }
    bool Ready() const { return !m_strFolder.empty(); }
    const std::string& Folder() const { return m_strFolder; }
    std::string Installation() const { return m_strFolder + "/X-Plane 12"; }
    std::string CacheFolder() const { return m_strFolder + "/cache"; }
    // Puts the next lookup back to first use. A cache folder that does not exist is no error.
    void ForgetCache() const
    {
        std::error_code ec;
        std::filesystem::remove_all(CacheFolder(), ec);
    }
    double AptMiB() const { return m_dAptMiB; }

private:
    std::string m_strFolder;
    double m_dAptMiB = 0.0;
};

// Both benchmarks call this before their timed loops, so writing the files is not counted. The
// folder is removed when the static object is destroyed at normal exit.
const CBenchData& BenchData()
{
    static const CBenchData data;
    return data;
}

std::vector<CRoutePoint> RoutePlan()
{
    std::vector<CRoutePoint> points(kRouteFixes + 2);
    points.front().request.strIdent = "EDDF";
    points.front().request.nType = NAVPOINT_AIRPORT;
    for (int i = 0; i < kRouteFixes; ++i) {
        // Shifted by one because the departure airport holds index 0.
        points[static_cast<std::size_t>(i) + 1].request.strIdent = RouteFixIdent(i);
        points[static_cast<std::size_t>(i) + 1].request.strRegion = "ED";
    }
    points.back().request.strIdent = "EDDM";
    points.back().request.nType = NAVPOINT_AIRPORT;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].nWaypoint = static_cast<int>(i) + 1;
    return points;
}

// Opens the installation and places the plan, as a conversion does.
bool PlaceRoute(const CBenchData& data)
{
    std::string strReason;
    auto source = CXPlaneSource::Open(data.Installation(), data.CacheFolder(), &strReason);
    if (!source)
        return false;
    CResolvedRoute route;
    // Success alone is not enough: the point at index 5, fix RTAAE, must also have nSource 0, and
    // the list passed holds a single source.
    return ResolveRoute(RoutePlan(), {source.get()}, {}, route, &strReason) &&
           route.points[5].nSource == 0;
}

// A line of /proc/self/status in MiB: "VmHWM:", "VmRSS:".
double StatusMiB(const char* pszKey)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    // Matches the key at the line's start; atof then skips the blanks and stops at the unit, so
    // "VmRSS: 51200 kB" gives 50.0. Without such a line the result is -1.
    while (std::getline(status, strLine))
        if (strLine.rfind(pszKey, 0) == 0)
            return std::atof(strLine.c_str() + std::strlen(pszKey)) / 1024.0;  // kB
    return -1.0;
}

constexpr const char* kMemoryVariable = "ROUTEMILL_NAVBENCH_MEMORY";

// Run as a fresh copy of this program (kMemoryVariable naming the data's
// folder), before main: one first use alone, and its peak beyond the memory
// the process had before, printed in MiB. A fresh process, because the
// benchmarks before leave memory behind that the lookup would reuse unseen.
const bool g_bMeasuredMemory = [] {
    // In an ordinary run the variable is unset and start-up goes on to main.
    const char* pszFolder = std::getenv(kMemoryVariable);
    if (!pszFolder)
        return false;
    const std::string strFolder = pszFolder;
    // Must be read before the source is opened, since it is the base subtracted from the peak: 30
    // MiB before and a peak of 72 print 42.0.
    const double dBefore = StatusMiB("VmRSS:");
    std::string strReason;
    auto source = CXPlaneSource::Open(strFolder + "/X-Plane 12", strFolder + "/cache", &strReason);
    CResolvedRoute route;
    const bool bPlaced = source && ResolveRoute(RoutePlan(), {source.get()}, {}, route, &strReason);
    std::printf("%.1f\n", bPlaced ? StatusMiB("VmHWM:") - dBefore : -1.0);
    // _exit does not flush stdio, so without this the figure would be lost in the pipe's buffer.
    std::fflush(stdout);
    ::_exit(bPlaced ? 0 : 1);
}();

// Removes the index, runs this program again through the shell with the variable set for that
// child only, and reads the one line it prints. Any failure gives -1.
double ExtraMiBOfFirstUse(const CBenchData& data)
{
    data.ForgetCache();
    char program[4096];
    // readlink does not terminate the text, so one byte is kept back for the zero.
    const ssize_t nLength = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (nLength <= 0)
        return -1.0;
    program[nLength] = '\0';
    const std::string strCommand = std::string(kMemoryVariable) + "='" + data.Folder() + "' '" + program + "'";
    std::FILE* pChild = ::popen(strCommand.c_str(), "r");
    if (!pChild)
        return -1.0;
    char text[64] = "";
    const bool bRead = std::fgets(text, sizeof text, pChild) != nullptr;
    // Waits for the child to end; its status tells a placed route from a failed one.
    const int nStatus = ::pclose(pChild);
    return bRead && nStatus == 0 ? std::atof(text) : -1.0;
}

void BM_PlaceRouteFirstUse(benchmark::State& state)
{
    const CBenchData& data = BenchData();
    if (!data.Ready()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        // Deleting the old index is left out of the time, but has to happen before each pass, as
        // the pass before may have left one.
        state.PauseTiming();
        data.ForgetCache();
        state.ResumeTiming();
        if (!PlaceRoute(data)) {
            state.SkipWithError("the route was not placed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    state.counters["apt_dat_MiB"] = data.AptMiB();
    // Called after the loop, so the child's run is not part of the measured time.
    state.counters["extra_memory_MiB"] = ExtraMiBOfFirstUse(data);
}
// Wall-clock time, so that waiting for the disk counts too.
BENCHMARK(BM_PlaceRouteFirstUse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PlaceRouteWithIndex(benchmark::State& state)
{
    const CBenchData& data = BenchData();
    // This untimed placement fills the cache, so the benchmark does not depend on the other having
    // run first; nothing in the loop clears it.
    if (!data.Ready() || !PlaceRoute(data)) {
        state.SkipWithError("the route was not placed");
        return;
    }
    for (auto _ : state) {
        if (!PlaceRoute(data)) {
            state.SkipWithError("the route was not placed");
            break;
        }
    }
}
BENCHMARK(BM_PlaceRouteWithIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
