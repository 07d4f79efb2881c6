// The route picture on arbitrary coordinates: each 16 bytes are a waypoint's
// latitude and longitude as doubles (any bits: NaN, infinities, out of
// range), the first byte the picture's size. Every point of the picture must
// be finite, and its SVG text whole.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "model/FlightPlan.h"
#include "route/RoutePicture.h"
#include "route/WriteRouteSvg.h"

namespace {

void CheckFinite(const CPicturePoint& point)
{
    if (!std::isfinite(point.dX) || !std::isfinite(point.dY))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int nWidth = 16 + data[0] * 4;
    const int nHeight = 16 + data[0] * 2;
    CFlightPlan plan;
    plan.m_strDeparture = "DEP";
    plan.m_strDestination = "DEST";
    for (size_t offset = 1; offset + 16 <= size && plan.m_waypoints.size() < 4096; offset += 16) {
        double dLatitude = 0.0, dLongitude = 0.0;
        std::memcpy(&dLatitude, data + offset, 8);
        std::memcpy(&dLongitude, data + offset + 8, 8);
        auto waypoint = std::make_unique<CWaypoint>();
        waypoint->SetFromDegrees("WPT", dLatitude, dLongitude);
        plan.m_waypoints.push_back(std::move(waypoint));
    }

    const CRoutePicture picture = DrawRoute(plan, nWidth, nHeight);
    for (const auto& outline : picture.land)
        for (const CPicturePoint& point : outline)
            CheckFinite(point);
    for (const auto& line : picture.route)
        for (const CPicturePoint& point : line)
            CheckFinite(point);
    for (const CPicturePoint& dot : picture.dots)
        CheckFinite(dot);
    for (const CPictureMark& mark : picture.marks) {
        CheckFinite(mark.at);
        CheckFinite(mark.labelAt);
    }
    const std::string strSvg = RouteSvgText(picture);
    if (strSvg.size() < 7 || strSvg.compare(strSvg.size() - 7, 7, "</svg>\n") != 0)
        std::abort();
    return 0;
}
