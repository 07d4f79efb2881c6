#include "readers/ReadFsxPlan.h"

#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "model/FlightPlan.h"
#include "model/TextFields.h"
#include "readers/InputFile.h"

namespace {

constexpr std::size_t kParsePadding = 8;

// The value of a node's first child node: the text of an element holding only
// character data. Empty when there is no child. Taken as a C string: a
// character reference "&#0;" decodes to a NUL byte, which ends the text here
// as it ends a line in the text readers.
std::string FirstChildValue(const TiXmlNode* node)
{
    const TiXmlNode* child = node->FirstChild();
    return child ? std::string(child->Value()) : std::string();
}

bool ReadFsxDocument(CFlightPlan& plan, const TiXmlDocument& document)
{
    const TiXmlElement* root = document.FirstChildElement("SimBase.Document");
    if (!root)
        return false;
    const TiXmlElement* flightPlan = root->FirstChildElement("FlightPlan.FlightPlan");
    if (!flightPlan)
        return false;
    const TiXmlElement* departure = flightPlan->FirstChildElement("DepartureID");
    const TiXmlElement* destination = flightPlan->FirstChildElement("DestinationID");
    if (!departure || !destination)
        return false;

    plan.m_strDeparture = FirstChildValue(departure);
    plan.m_strDestination = FirstChildValue(destination);

    for (const TiXmlElement* atcWaypoint = flightPlan->FirstChildElement("ATCWaypoint"); atcWaypoint;
         atcWaypoint = atcWaypoint->NextSiblingElement("ATCWaypoint")) {
        const char* id = atcWaypoint->Attribute("id");  // a C string too: cut at a NUL
        const TiXmlElement* position = atcWaypoint->FirstChildElement("WorldPosition");
        const std::vector<std::string> fields = SplitFields(position ? FirstChildValue(position) : std::string(), ',');
        if (fields.size() < 2)
            return false;
        auto waypoint = std::make_unique<CWaypoint>();
        if (!waypoint->SetFromText(id ? id : "", fields[0], fields[1]))
            return false;
        plan.m_waypoints.push_back(std::move(waypoint));
    }
    return true;
}

}  // namespace

bool ReadFsxPlan(CFlightPlan& plan, std::string path)
{
    try {
        std::ifstream file;
        if (!OpenInputFile(path, file))
            return false;
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        return !file.bad() && ReadFsxPlanFromBytes(plan, bytes);
    } catch (const std::exception&) {
        return false;  // out of memory on a huge document
    }
}

bool ReadFsxPlanFromBytes(CFlightPlan& plan, std::string_view bytes)
{
    try {
        // What TinyXML's file loading does, done here on a buffer of our own:
        // the text ends at the first NUL, and CR LF and a lone CR become LF.
        std::string text;
        text.reserve(bytes.size() + kParsePadding);
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                continue;
            text.push_back(bytes[i] == '\r' ? '\n' : bytes[i]);
        }
        // TinyXML steps over a UTF-8 sequence by the length its first byte
        // announces, even across the terminating NUL: a truncated sequence at
        // the end would send it reading past the buffer. NUL padding longer
        // than any sequence keeps every such step inside.
        text.append(kParsePadding, '\0');

        TiXmlDocument document;
        document.Parse(text.c_str());
        return !document.Error() && ReadFsxDocument(plan, document);
    } catch (const std::exception&) {
        return false;
    }
}
