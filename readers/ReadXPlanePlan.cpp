#include "readers/ReadXPlanePlan.h"

#include <istream>
#include <memory>
#include <new>

#include "model/FlightPlan.h"
#include "model/NumberText.h"
#include "model/TextFields.h"
#include "readers/InputFile.h"

namespace {

constexpr std::size_t kHeaderLines = 4;
constexpr long kAirportEntry = 1;

}  // namespace

bool ReadXPlanePlan(CFlightPlan& plan, std::string path, std::string* pstrReason)
{
    std::ifstream file;
    return OpenInputFile(path, file, pstrReason) && ReadXPlanePlan(plan, file, pstrReason);
}

bool ReadXPlanePlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    bool bDepartureSet = false;
    std::vector<std::string> fields;
    auto handleLine = [&](std::size_t nLine, std::string_view text) {
        if (text.empty() || nLine < kHeaderLines)
            return true;
        SplitFields(text, ' ', fields);
        if (fields.size() < 5)
            return true;

        const long nType = ParseInteger(fields[0]);
        const std::string& strName = fields[1];
        if (nType == kAirportEntry) {
            if (!bDepartureSet) {
                plan.m_strDeparture = strName;
                bDepartureSet = true;
            } else {
                plan.m_strDestination = strName;
            }
        }
        auto waypoint = std::make_unique<CWaypoint>();
        waypoint->SetFromDegrees(strName, ParseDecimal(fields[3]), ParseDecimal(fields[4]));
        plan.m_waypoints.push_back(std::move(waypoint));
        return true;
    };

    try {
        CInputText input;
        return input.Attach(stream, pstrReason) && ForEachLineText(input.Stream(), handleLine, pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge line or plan
    }
}
