#include "readers/ReadXPlanePlan.h"

#include <istream>
#include <memory>
#include <new>

#include "model/FlightPlan.h"
#include "model/NumberText.h"
#include "model/TextFields.h"
#include "readers/InputText.h"
#include "readers/Reason.h"

namespace {

constexpr std::size_t kHeaderLines = 4;
constexpr std::size_t kEntryFields = 5;
constexpr long kAirportEntry = 1;
constexpr std::string_view kBlanks = " \t";

// The first kEntryFields fields of text, cut at runs of spaces and tabs;
// false when it has fewer.
bool EntryFields(std::string_view text, std::string_view (&fields)[kEntryFields])
{
    std::size_t start = text.find_first_not_of(kBlanks);
    for (std::string_view& field : fields) {
        if (start == std::string_view::npos)
            return false;
        const std::size_t end = text.find_first_of(kBlanks, start);
        field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return true;
}

}  // namespace

bool ReadXPlanePlan(CFlightPlan& plan, std::string path, std::string* pstrReason)
{
    CInputFile file;
    return file.Open(path, pstrReason) && ReadXPlanePlan(plan, file.Stream(), pstrReason);
}

bool ReadXPlanePlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    bool bDepartureSet = false;
    std::string strProblem;
    auto handleLine = [&](std::size_t nLine, std::string_view text) {
        std::string_view fields[kEntryFields];
        if (nLine <= kHeaderLines || !EntryFields(text, fields))
            return true;

        const long nType = ParseInteger(fields[0]);
        const std::string strName(fields[1]);
        // A name the FP file cannot hold fails the read rather than the file.
        if (strProblem = ControlCharacterProblem(strName); !strProblem.empty()) {
            strProblem = LineReason(nLine, "waypoint " + QuoteText(strName) + " " + strProblem);
            return false;
        }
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
        if (!input.Attach(stream, pstrReason))
            return false;
        return ForEachLineText(input, handleLine, pstrReason) ||
               (!strProblem.empty() && FailWithReason(pstrReason, strProblem));
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge line or plan
    }
}
