#pragma once

// Checks shared by the reader fuzz targets: a plan that a reader accepted must
// come back from its FP plan file, parsed with TinyXML, with the same names
// and coordinates. Any difference aborts, so libFuzzer keeps the input.

#include <tinyxml.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "model/FlightPlan.h"
#include "writer/WriteOutputPlan.h"

namespace fuzzcheck {

[[noreturn]] inline void Fail(const char* what, std::string_view expected, std::string_view actual)
{
    std::fprintf(stderr, "round trip: %s: expected [%.*s], read back [%.*s]\n", what,
                 static_cast<int>(expected.size()), expected.data(), static_cast<int>(actual.size()), actual.data());
    std::abort();
}

// What an XML reader that condenses white space (TinyXML's default) makes of
// a name: no blanks at either end, each inner run of blanks one space. Blanks
// are the bytes isspace() takes in the "C" locale. Identifiers carry no
// meaning in their white space, so this difference is accepted.
inline std::string CondenseWhiteSpace(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::string result;
    bool bPendingSpace = false;
    for (char c : text) {
        if (isBlank(c)) {
            bPendingSpace = !result.empty();
            continue;
        }
        if (bPendingSpace)
            result.push_back(' ');
        bPendingSpace = false;
        result.push_back(c);
    }
    return result;
}

inline std::string ElementText(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

inline const TiXmlElement* Child(const TiXmlElement* parent, const char* name)
{
    const TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    if (!child)
        Fail("missing element", name, "");
    return child;
}

inline void ExpectName(const char* what, const std::string& stored, const TiXmlElement* element)
{
    const std::string expected = CondenseWhiteSpace(stored);
    const std::string actual = ElementText(element);
    if (actual != expected)
        Fail(what, expected, actual);
}

inline void ExpectCoordinate(const char* what, double dStored, const TiXmlElement* element)
{
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, dStored, std::chars_format::fixed, 6);
    if (ec != std::errc())
        Fail(what, "a coordinate that to_chars can write", "");
    const std::string_view expected(buffer, static_cast<std::size_t>(ptr - buffer));
    const std::string actual = ElementText(element);
    if (actual != expected)
        Fail(what, expected, actual);
}

// Writes plan, loads the bytes as TinyXML loads a file and compares.
inline void CheckRoundTrip(const CFlightPlan& plan)
{
    std::ostringstream stream;
    if (!WriteOutputPlan(plan, stream))
        Fail("writing to a string stream failed", "", "");
    std::string bytes = stream.str();

    std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(bytes.data(), bytes.size(), "rb"), &fclose);
    if (!file)
        std::abort();
    TiXmlDocument document;
    if (!document.LoadFile(file.get()))
        Fail("the written file does not parse", "well-formed XML", document.ErrorDesc());

    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != "FLIGHTPLAN")
        Fail("root element", "FLIGHTPLAN", root ? root->ValueStr() : "");
    ExpectName("departure", plan.m_strDeparture, Child(root, "OriginAirport"));
    ExpectName("destination", plan.m_strDestination, Child(root, "DestinationAirport"));

    const TiXmlElement* legs = Child(Child(root, "ROUTE"), "LEGS");
    const TiXmlElement* leg = legs->FirstChildElement("Route_Waypoint");
    for (const auto& waypoint : plan.m_waypoints) {
        if (!leg)
            Fail("waypoint count", "another Route_Waypoint", "none");
        ExpectName("waypoint name", waypoint->m_strName, Child(leg, "Name"));
        ExpectCoordinate("latitude", waypoint->m_dLatitude, Child(leg, "Latitude"));
        ExpectCoordinate("longitude", waypoint->m_dLongitude, Child(leg, "Longitude"));
        leg = leg->NextSiblingElement("Route_Waypoint");
    }
    if (leg)
        Fail("waypoint count", "no further Route_Waypoint", "one more");
}

}  // namespace fuzzcheck
