#include "readers/ReadFs9Plan.h"

#include <istream>
#include <memory>

#include "model/FlightPlan.h"
#include "model/TextFields.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/InputFile.h"
#include "readers/InputText.h"
#include "readers/Reason.h"
#include "text/QuoteText.h"

namespace {

constexpr std::string_view kWaypointKey = "waypoint";
constexpr std::size_t kLongFormFields = 7;

// Field index, trimmed; the caller has checked that it exists.
std::string Field(const std::vector<std::string>& fields, std::size_t index)
{
    std::string field = fields[index];
    return TrimWhitespace(field);
}

// A key as a message shows it: "waypoint.2", unquoted, odd bytes escaped.
std::string KeyText(const std::string& key)
{
    return EscapeText(key);
}

// Handles one line's text; false when the read must fail, with the reason
// (without the line number) in strReason.
bool ReadFs9Line(CFlightPlan& plan, std::string_view text, std::string& strReason)
{
    const std::vector<std::string> parts = SplitFields(text, '=');
    if (parts.size() < 2)
        return true;
    const std::string& key = parts[0];
    const std::vector<std::string> fields = SplitFields(parts[1], ',');

    // An identifier line with nothing between its two "=" has no field 0 and is skipped.
    if (key == "departure_id" || key == "destination_id") {
        if (fields.empty())
            return true;
        std::string strAirport = Field(fields, 0);
        if (const std::string strProblem = ControlCharacterProblem(strAirport); !strProblem.empty()) {
            strReason = key + " " + QuoteText(strAirport) + " " + strProblem;
            return false;
        }
        (key == "departure_id" ? plan.m_strDeparture : plan.m_strDestination) = std::move(strAirport);
        return true;
    }
    if (key.size() > kWaypointKey.size() && key.compare(0, kWaypointKey.size(), kWaypointKey) == 0) {
        // A waypoint missing its coordinates fails the read rather than
        // vanishing from the route.
        if (fields.size() < 4) {
            strReason = KeyText(key) + " has " + std::to_string(fields.size()) +
                        (fields.size() == 1 ? " field" : " fields") + "; a waypoint needs at least 4";
            return false;
        }
        const bool bLongForm = fields.size() >= kLongFormFields;
        auto waypoint = std::make_unique<CWaypoint>();
        std::string strName = Field(fields, bLongForm ? 1 : 0);
        std::string strProblem = ControlCharacterProblem(strName);
        if (!strProblem.empty()) {
            strReason = KeyText(key) + " (" + QuoteText(strName) + "): the name " + strProblem;
            return false;
        }
        if (!waypoint->SetFromText(strName, Field(fields, bLongForm ? 5 : 2), Field(fields, bLongForm ? 6 : 3),
                                   &strProblem)) {
            strReason = KeyText(key) + " (" + QuoteText(strName) + "): " + strProblem;
            return false;
        }
        plan.m_waypoints.push_back(std::move(waypoint));
    }
    return true;
}

}  // namespace

bool ReadFs9Plan(CFlightPlan& plan, std::string path, std::string* pstrReason)
{
    CInputFile file;
    return file.Open(path, pstrReason) && ReadFs9Plan(plan, file.Stream(), pstrReason);
}

bool ReadFs9Plan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    try {
        CInputText input;
        if (!input.Attach(stream, pstrReason))
            return false;
        std::string strReason;
        std::size_t nFailedLine = 0;
        auto handleLine = [&](std::size_t nLine, std::string_view text) {
            nFailedLine = nLine;
            return text.empty() || ReadFs9Line(plan, text, strReason);
        };
        if (ForEachLineText(input, handleLine, pstrReason))
            return true;
        if (!strReason.empty())
            FailWithReason(pstrReason, LineReason(nFailedLine, strReason));
        return false;
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge line or plan
    }
}
