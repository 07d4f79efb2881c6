#include "readers/ReadXPlanePlan.h"

#include <cmath>
#include <istream>
#include <memory>
#include <new>
#include <tuple>

#include "model/FlightPlan.h"
#include "model/NumberText.h"
#include "model/TextFields.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/InputFile.h"
#include "readers/InputText.h"
#include "readers/Reason.h"
#include "text/QuoteText.h"

namespace {

constexpr std::size_t kHeaderLines = 4;
constexpr std::size_t kEntryFields = 5;
constexpr long kAirportEntry = 1;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// The first kEntryFields fields of text, cut at runs of spaces and tabs;
// false when it has fewer. A plain loop: a search for either blank costs a
// call per byte.
bool EntryFields(std::string_view text, std::string_view (&fields)[kEntryFields])
{
    std::size_t i = 0;
    for (std::string_view& field : fields) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            return false;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        field = text.substr(start, i - start);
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
        // A number beyond a double's range ("1e400") is no position the FP
        // file can hold; one merely out of range stays as read.
        const double dLatitude = ParseDecimal(fields[3]);
        const double dLongitude = ParseDecimal(fields[4]);
        for (const auto& [pszWhat, dValue, text] : {std::tuple("latitude", dLatitude, fields[3]),
                                                    std::tuple("longitude", dLongitude, fields[4])}) {
            if (!std::isfinite(dValue)) {
                strProblem = LineReason(nLine, "waypoint " + QuoteText(strName) + ": the " + pszWhat + " " +
                                                   QuoteText(text) + " is too large to be a number of degrees");
                return false;
            }
        }
        auto waypoint = std::make_unique<CWaypoint>();
        waypoint->SetFromDegrees(strName, dLatitude, dLongitude);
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
