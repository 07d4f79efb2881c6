// Throughput of the readers and the writer on large in-memory plans, and of
// detection on a large file (which must read only its first lines).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/FlightPlan.h"
#include "readers/DetectInputKind.h"
#include "readers/ReadFs9Plan.h"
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

void BM_WriteOutputPlan(benchmark::State& state)
{
    CFlightPlan plan;
    std::istringstream input(XPlanePlan(static_cast<int>(state.range(0))));
    ReadXPlanePlan(plan, input);
    std::size_t nBytes = 0;
    for (auto _ : state) {
        std::ostringstream stream;
        benchmark::DoNotOptimize(WriteOutputPlan(plan, stream));
        nBytes = stream.str().size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}
BENCHMARK(BM_WriteOutputPlan)->Arg(1000)->Arg(100000);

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
