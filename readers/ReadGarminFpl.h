#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class CFlightPlan;

// Reads a Garmin flight plan (.fpl):
//   <flight-plan xmlns="http://www8.garmin.com/xmlschemas/FlightPlan/v1">
//     <waypoint-table><waypoint><identifier>KSEA</identifier><type>AIRPORT</type>
//       <country-code>K1</country-code><lat>47.449889</lat><lon>-122.311778</lon></waypoint>...
//     <route><route-point><waypoint-identifier>KSEA</waypoint-identifier>
//       <waypoint-type>AIRPORT</waypoint-type><waypoint-country-code>K1</waypoint-country-code>...
// The waypoints are the route's points in order, each placed from the table's
// waypoint of the same identifier, type and country code; the departure and
// destination are the first and the last. UTF-8, UTF-8 with a byte-order mark
// and UTF-16 with one are read. False when the document cannot be parsed,
// flight-plan, waypoint-table or route is missing, a route-point names no
// waypoint of the table, a name holds a control character, or a lat or lon is
// not a decimal number within range:
//   line 9: waypoint "SEA" (route-point 2): the latitude "4a" is not a decimal number
bool ReadGarminFpl(CFlightPlan& plan, const std::string& path, std::string* pstrReason = nullptr);
// The same from what is left of stream.
bool ReadGarminFpl(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr);
// The same from the bytes of a file (for tests and fuzzing).
bool ReadGarminFplFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason = nullptr);
