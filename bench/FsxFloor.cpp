// The FSX reader against its floor, TinyXML's own load and walk, each in a
// process of its own so that the peak memory is the job's alone:
//
//   routemill_fsx_floor CONVERTER [WAYPOINTS [ROUNDS]]
//
// writes an FSX plan of WAYPOINTS (default 100,000) into a new folder under
// /tmp, then runs ROUNDS (default 9) interleaved rounds of
//   tinyxml   TiXmlDocument::LoadFile, then the walk the reader does (every
//             ATCWaypoint's id and WorldPosition text), nothing kept;
//   read      ReadFsxPlan into a plan;
//   convert   CONVERTER PLAN OUTPUT, the whole conversion;
// and prints each job's median processor time (user + system) and peak
// resident memory, and the ratios of read and convert to tinyxml. The goals:
// read and convert at most 1.25x TinyXML's processor time and 1.05x its peak
// memory.
// (Run by the tool itself: routemill_fsx_floor --tinyxml PLAN, --read PLAN.)

#include <tinyxml.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include "model/FlightPlan.h"
#include "readers/ReadFsxPlan.h"

namespace {

void WritePlan(const std::string& path, int nWaypoints)
{
    std::ofstream file(path, std::ios::binary);
    file.imbue(std::locale::classic());
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\r\n"
            "    <Descr>AceXML Document</Descr>\r\n"
            "    <FlightPlan.FlightPlan>\r\n"
            "        <Title>KSEA to KPDX</Title>\r\n"
            "        <FPType>IFR</FPType>\r\n"
            "        <DepartureID>KSEA</DepartureID>\r\n"
            "        <DestinationID>KPDX</DestinationID>\r\n";
    for (int i = 0; i < nWaypoints; ++i) {
        const int nMinutes = i % 60;
        file << "        <ATCWaypoint id=\"WPT" << i << "\">\r\n"
             << "            <ATCWaypointType>Intersection</ATCWaypointType>\r\n"
             << "            <WorldPosition>N47\xC2\xB0 " << nMinutes << "' " << (i % 6000) / 100.0
             << "\",W122\xC2\xB0 " << 59 - nMinutes << "' 8.60\",+000000.00</WorldPosition>\r\n"
             << "            <ATCAirway>V23</ATCAirway>\r\n"
             << "            <ICAO>\r\n"
             << "                <ICAORegion>K1</ICAORegion>\r\n"
             << "                <ICAOIdent>WPT" << i << "</ICAOIdent>\r\n"
             << "            </ICAO>\r\n"
             << "        </ATCWaypoint>\r\n";
    }
    file << "    </FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n";
}

// What TinyXML alone costs: the load, and a visit of what the reader takes.
int LoadWithTinyXml(const char* path)
{
    TiXmlDocument document;
    if (!document.LoadFile(path))
        return 1;
    std::size_t nBytes = 0;
    const TiXmlElement* root = document.FirstChildElement("SimBase.Document");
    const TiXmlElement* flightPlan = root ? root->FirstChildElement("FlightPlan.FlightPlan") : nullptr;
    if (!flightPlan)
        return 1;
    for (const TiXmlElement* waypoint = flightPlan->FirstChildElement("ATCWaypoint"); waypoint;
         waypoint = waypoint->NextSiblingElement("ATCWaypoint")) {
        const char* id = waypoint->Attribute("id");
        const TiXmlElement* position = waypoint->FirstChildElement("WorldPosition");
        const TiXmlNode* text = position ? position->FirstChild() : nullptr;
        nBytes += (id ? std::string(id).size() : 0) + (text ? std::string(text->Value()).size() : 0);
    }
    return nBytes > 0 ? 0 : 1;
}

int ReadWithReader(const char* path)
{
    CFlightPlan plan;
    return ReadFsxPlan(plan, path) && !plan.m_waypoints.empty() ? 0 : 1;
}

struct CCost {
    double dSeconds;  // user + system
    double dPeakMiB;
};

// Runs argv as a child process; false when it fails.
bool RunChild(const std::vector<std::string>& args, CCost& cost)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The converter's status lines are not part of the report.
        if (const int fd = ::open("/dev/null", O_WRONLY); fd >= 0)
            ::dup2(fd, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int nStatus = 0;
    struct rusage usage {};
    if (::wait4(pid, &nStatus, 0, &usage) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return false;
    cost.dSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.dPeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--tinyxml")
        return LoadWithTinyXml(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--read")
        return ReadWithReader(argv[2]);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: routemill_fsx_floor CONVERTER [WAYPOINTS [ROUNDS]]\n");
        return 2;
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string converter = std::filesystem::absolute(argv[1]).string();
    const int nWaypoints = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int nRounds = argc > 3 ? std::atoi(argv[3]) : 9;

    char folder[] = "/tmp/routemill-fsx-floor-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string plan = std::string(folder) + "/plan.pln";
    const std::string output = std::string(folder) + "/plan.FP";
    WritePlan(plan, nWaypoints);

    const struct {
        const char* name;
        std::vector<std::string> args;
    } jobs[] = {
        {"tinyxml", {self, "--tinyxml", plan}},
        {"read", {self, "--read", plan}},
        {"convert", {converter, plan, output}},
    };
    constexpr std::size_t kJobs = std::size(jobs);
    std::vector<double> seconds[kJobs];
    std::vector<double> peaks[kJobs];
    int nStatus = 0;
    // One warm-up round, then the rounds counted, each job in turn.
    for (int nRound = -1; nRound < nRounds && nStatus == 0; ++nRound) {
        for (std::size_t j = 0; j < kJobs; ++j) {
            CCost cost {};
            if (!RunChild(jobs[j].args, cost)) {
                std::fprintf(stderr, "routemill_fsx_floor: %s failed\n", jobs[j].name);
                nStatus = 1;
                break;
            }
            if (nRound >= 0) {
                seconds[j].push_back(cost.dSeconds);
                peaks[j].push_back(cost.dPeakMiB);
            }
        }
    }
    if (nStatus == 0) {
        std::printf("== FSX plan of %d waypoints (%ju bytes), median of %d interleaved rounds\n", nWaypoints,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(plan)), nRounds);
        const double dFloorSeconds = Median(seconds[0]);
        const double dFloorPeak = Median(peaks[0]);
        for (std::size_t j = 0; j < kJobs; ++j) {
            const double dSeconds = Median(seconds[j]);
            const double dPeak = Median(peaks[j]);
            std::printf("%-8s cpu %7.1f ms  peak %7.1f MiB  (%.2fx the cpu, %.2fx the memory of tinyxml)\n", jobs[j].name,
                        dSeconds * 1000, dPeak, dSeconds / dFloorSeconds, dPeak / dFloorPeak);
        }
        std::printf("goal for read and convert: at most 1.25x the cpu and 1.05x the memory of tinyxml\n");
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return nStatus;
}
