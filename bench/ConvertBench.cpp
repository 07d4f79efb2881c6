// A whole conversion of a million-waypoint plan, file to file, with the
// process's peak memory; throughput of the readers and the writer on large
// in-memory plans, and of detection on a large file (which must read only its
// first lines).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "convert/ConvertPlan.h"
#include "model/FlightPlan.h"
#include "readers/DetectInputKind.h"
#include "readers/ReadFs9Plan.h"
#include "readers/ReadOfpPlan.h"
#include "readers/ReadXPlanePlan.h"
#include "writer/WriteOutputPlan.h"

namespace {

std::string XPlanePlan(int nWaypoints)
{
    std::string text = "I\n1100 version\nCYCLE 2312\nADEP KSEA\n";
    for (int i = 0; i < nWaypoints; ++i)
        text += "11 WPT" + std::to_string(i) + " 12000.000000 47.165833 -122.452500\n";
    return text;
}

std::string Fs9Plan(int nWaypoints)
{
    std::string text = "[flightplan]\r\ndeparture_id=KSEA, N47* 26.99', W122* 18.71', +000433.00\r\n";
    for (int i = 0; i < nWaypoints; ++i)
        text += "waypoint." + std::to_string(i) + "=K1, WPT, , WPT, I, N47* 9.95', W122* 27.15', +000000.00,\r\n";
    return text;
}

// The process's peak resident set so far, in MiB.
double PeakRssMiB()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// ConvertFlightPlan on an X-Plane plan of a million waypoints (about 48 MB),
// written to a temporary folder beforehand; the FP plan goes there too. The
// peak is the whole process's: this benchmark comes first so that no other
// has raised it, and peak_rss_before_MiB shows where it stood at the start.
void BM_ConvertMillionWaypoints(benchmark::State& state)
{
    constexpr int kWaypoints = 1000000;
    char folder[] = "/tmp/routemill-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string input = std::string(folder) + "/million.fms";
    const std::string output = std::string(folder) + "/million.FP";
    {
        std::ofstream file(input, std::ios::binary);
        file.imbue(std::locale::classic());
        file << "I\n3 version\n1\n" << kWaypoints << "\n";
        for (int i = 0; i < kWaypoints; ++i)
            file << (i == 0 || i == kWaypoints - 1 ? "1 APT" : "11 WPT") << i << " 12000.000000 47.165833 -122.452500\n";
    }
    const double dInputMiB = static_cast<double>(std::filesystem::file_size(input)) / (1024.0 * 1024.0);
    const double dPeakBefore = PeakRssMiB();

    for (auto _ : state) {
        if (ConvertFlightPlan(INPUT_XPLANE, input, output) != CONVERT_SUCCESS) {
            state.SkipWithError("conversion failed");
            break;
        }
    }

    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["peak_rss_before_MiB"] = dPeakBefore;
    state.counters["input_MiB"] = dInputMiB;
    state.counters["waypoints_per_s"] =
        benchmark::Counter(static_cast<double>(kWaypoints), benchmark::Counter::kIsIterationInvariantRate);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ConvertMillionWaypoints)->Unit(benchmark::kMillisecond)->UseRealTime();

using PlanReader = bool (*)(CFlightPlan&, std::istream&);

bool ReadXPlaneStream(CFlightPlan& plan, std::istream& stream)
{
    return ReadXPlanePlan(plan, stream);
}

bool ReadFs9Stream(CFlightPlan& plan, std::istream& stream)
{
    return ReadFs9Plan(plan, stream);
}

// One reader on an in-memory plan of state.range(0) waypoints.
void BM_ReadPlan(benchmark::State& state, PlanReader readPlan, std::string (*makePlan)(int))
{
    const std::string text = makePlan(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::istringstream stream(text);
        CFlightPlan plan;
        benchmark::DoNotOptimize(readPlan(plan, stream));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ReadPlan, XPlane, &ReadXPlaneStream, &XPlanePlan)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_ReadPlan, Fs9, &ReadFs9Stream, &Fs9Plan)->Arg(1000)->Arg(100000);

// The writer alone: the FP text of an in-memory plan.
void BM_WriteOutputPlan(benchmark::State& state)
{
    CFlightPlan plan;
    std::istringstream input(XPlanePlan(static_cast<int>(state.range(0))));
    ReadXPlanePlan(plan, input);
    std::size_t nBytes = 0;
    for (auto _ : state) {
        const std::string text = RenderOutputPlan(plan);
        benchmark::DoNotOptimize(text.data());
        nBytes = text.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}
BENCHMARK(BM_WriteOutputPlan)->Arg(20)->Arg(1000)->Arg(100000);

// Detection opens the file and reads two lines, however large the file.
void BM_DetectInputKindLargeFile(benchmark::State& state)
{
    char path[] = "/tmp/routemill-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("mkstemp failed");
        return;
    }
    ::close(fd);
    std::ofstream(path, std::ios::binary) << XPlanePlan(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectInputKind(std::string(path)));
    ::unlink(path);
}
BENCHMARK(BM_DetectInputKindLargeFile);

}  // namespace

// An online planner's saved response: about 400 KB of JSON, of which only the
// airports and the navlog's fixes are read.
std::string OfpResponse()
{
    std::string text = "{\"fetch\":{\"status\":\"Success\"},\"general\":{\"notes\":\"" + std::string(150000, 'n') +
                       "\"},\"origin\":{\"icao_code\":\"KSEA\",\"pos_lat\":\"47.449889\",\"pos_long\":\"-122.311778\"},"
                       "\"destination\":{\"icao_code\":\"KPDX\",\"pos_lat\":\"45.588722\",\"pos_long\":\"-122.5975\"},"
                       "\"navlog\":{\"fix\":[";
    for (int i = 0; i < 150; ++i)
        text += std::string(i ? "," : "") + "{\"ident\":\"FIX" + std::to_string(i) +
                "\",\"type\":\"wpt\",\"pos_lat\":\"46.5\",\"pos_long\":\"-122.4\",\"wind_data\":{\"level\":[" +
                std::string(R"({"altitude":"1000","wind_dir":"270","wind_spd":"15","oat":"10"},)") + "{}]}," +
                "\"fuel\":\"" + std::string(200, '1') + "\"}";
    text += "]},\"images\":{\"map\":[{\"name\":\"" + std::string(150000, 'i') + "\"}]}}";
    return text;
}

void BM_ReadOfpResponse(benchmark::State& state)
{
    const std::string text = OfpResponse();
    for (auto _ : state) {
        std::istringstream stream(text);
        CFlightPlan plan;
        if (DetectInputKind(stream) != INPUT_OFP || !stream.seekg(0) || !ReadOfpPlan(plan, stream))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(plan.m_waypoints.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadOfpResponse)->Unit(benchmark::kMillisecond);
