// The route picture of a large plan: measuring and checking every leg, then
// projecting, thinning and fitting it into a dialog-sized picture, and the
// SVG text of it. The goal for 100,000 waypoints is 100 ms from the read
// plan to the picture.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "model/FlightPlan.h"
#include "route/RoutePicture.h"
#include "route/WriteRouteSvg.h"

namespace {

// A winding track from Seattle towards the east coast, a point every few
// hundred metres, as a recorded or densely planned route has.
void FillLongPlan(CFlightPlan& plan, int nWaypoints)
{
    plan.m_strDeparture = "KSEA";
    plan.m_strDestination = "KBOS";
    for (int i = 0; i < nWaypoints; ++i) {
        const double dShare = static_cast<double>(i) / nWaypoints;
        auto waypoint = std::make_unique<CWaypoint>();
        waypoint->SetFromDegrees("WPT", 47.45 - 5.0 * dShare + 2.0 * std::sin(dShare * 40.0),
                                 -122.31 + 51.3 * dShare);
        plan.m_waypoints.push_back(std::move(waypoint));
    }
}

void BM_DrawRoute(benchmark::State& state)
{
    CFlightPlan plan;
    FillLongPlan(plan, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CRoutePicture picture = DrawRoute(plan, 640, 360);
        benchmark::DoNotOptimize(picture);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawRoute)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_RouteSvgText(benchmark::State& state)
{
    CFlightPlan plan;
    FillLongPlan(plan, static_cast<int>(state.range(0)));
    const CRoutePicture picture = DrawRoute(plan, kSvgMapWidth, kSvgMapHeight);
    for (auto _ : state) {
        std::string strSvg = RouteSvgText(picture);
        benchmark::DoNotOptimize(strSvg);
    }
}
BENCHMARK(BM_RouteSvgText)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
