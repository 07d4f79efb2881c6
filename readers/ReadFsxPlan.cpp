#include "readers/ReadFsxPlan.h"

#include <tinyxml.h>

#include <cstdio>
#include <memory>

#include "model/FlightPlan.h"
#include "model/TextFields.h"
#include "readers/InputFile.h"

namespace {

// The value of a node's first child node: the text of an element holding only
// character data. Empty when there is no child.
std::string FirstChildValue(const TiXmlNode* node)
{
    const TiXmlNode* child = node->FirstChild();
    return child ? child->ValueStr() : std::string();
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
        const std::string* id = atcWaypoint->Attribute(std::string("id"));
        const TiXmlElement* position = atcWaypoint->FirstChildElement("WorldPosition");
        const std::vector<std::string> fields = SplitFields(position ? FirstChildValue(position) : std::string(), ',');
        if (fields.size() < 2)
            return false;
        auto waypoint = std::make_unique<CWaypoint>();
        if (!waypoint->SetFromText(id ? *id : std::string(), fields[0], fields[1]))
            return false;
        plan.m_waypoints.push_back(std::move(waypoint));
    }
    return true;
}

}  // namespace

bool ReadFsxPlan(CFlightPlan& plan, std::string path)
{
    try {
        // TinyXML would take a directory for a file and read nonsense from it.
        std::ifstream probe;
        if (!OpenInputFile(path, probe))
            return false;
        probe.close();

        TiXmlDocument document(path);
        return document.LoadFile() && ReadFsxDocument(plan, document);
    } catch (const std::exception&) {
        return false;  // out of memory on a huge document
    }
}

bool ReadFsxPlanFromBytes(CFlightPlan& plan, std::string_view bytes)
{
    try {
        // Loaded through a memory stream so that TinyXML's file handling
        // (line-end normalisation, encoding detection) applies as for a file.
        std::string buffer(bytes);
        buffer.push_back('\0');  // ends the text as a file's end would; fmemopen refuses size 0
        std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(buffer.data(), bytes.size() + 1, "rb"), &fclose);
        if (!file)
            return false;
        TiXmlDocument document;
        return document.LoadFile(file.get()) && ReadFsxDocument(plan, document);
    } catch (const std::exception&) {
        return false;
    }
}
