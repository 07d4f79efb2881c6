#include "readers/ReadFs9Plan.h"

#include <istream>
#include <memory>

#include "model/FlightPlan.h"
#include "model/TextFields.h"
#include "readers/InputFile.h"

namespace {

constexpr std::string_view kWaypointKey = "waypoint";
constexpr std::size_t kLongFormFields = 7;

// Field index, trimmed; the caller has checked that it exists.
std::string Field(const std::vector<std::string>& fields, std::size_t index)
{
    std::string field = fields[index];
    return TrimWhitespace(field);
}

// Handles one line's text; false when the read must fail.
bool ReadFs9Line(CFlightPlan& plan, std::string_view text)
{
    const std::vector<std::string> parts = SplitFields(text, '=');
    if (parts.size() < 2)
        return true;
    const std::string& key = parts[0];
    const std::vector<std::string> fields = SplitFields(parts[1], ',');

    // An identifier line with nothing between its two "=" has no field 0 and is skipped.
    if (key == "departure_id") {
        if (!fields.empty())
            plan.m_strDeparture = Field(fields, 0);
        return true;
    }
    if (key == "destination_id") {
        if (!fields.empty())
            plan.m_strDestination = Field(fields, 0);
        return true;
    }
    if (key.size() > kWaypointKey.size() && key.compare(0, kWaypointKey.size(), kWaypointKey) == 0) {
        // A waypoint missing its coordinates fails the read rather than
        // vanishing from the route.
        if (fields.size() < 4)
            return false;
        const bool bLongForm = fields.size() >= kLongFormFields;
        auto waypoint = std::make_unique<CWaypoint>();
        if (!waypoint->SetFromText(Field(fields, bLongForm ? 1 : 0), Field(fields, bLongForm ? 5 : 2),
                                   Field(fields, bLongForm ? 6 : 3)))
            return false;
        plan.m_waypoints.push_back(std::move(waypoint));
    }
    return true;
}

}  // namespace

bool ReadFs9Plan(CFlightPlan& plan, std::string path)
{
    std::ifstream file;
    return OpenInputFile(path, file) && ReadFs9Plan(plan, file);
}

bool ReadFs9Plan(CFlightPlan& plan, std::istream& stream)
{
    try {
        return ForEachLineText(stream, [&](std::size_t, std::string_view text) {
            return text.empty() || ReadFs9Line(plan, text);
        });
    } catch (const std::exception&) {
        return false;  // out of memory on a huge line or plan
    }
}
