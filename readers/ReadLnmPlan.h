#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class CFlightPlan;

// Reads a Little Navmap plan (.lnmpln):
//   <LittleNavmap><Flightplan>
//     <Waypoints><Waypoint><Ident>KSEA</Ident><Type>AIRPORT</Type>
//       <Pos Lon="-122.311778" Lat="47.449889" Alt="433.00"/></Waypoint>...
// The departure and destination are the Ident of Departure and Destination
// when they have one, else of the first and the last waypoint. Each child of
// Procedures (SID, STAR, Approach) is told in plan.m_leftOut ("the departure
// HAROB6 from runway 16L"). False when the document cannot be parsed (as for
// FSX plans), LittleNavmap, Flightplan or Waypoints is missing, a name holds a
// control character, or a waypoint has no Pos or a Lat or Lon that is not a
// decimal number within range:
//   line 14: waypoint 2 ("SEA"): the latitude "4a" is not a decimal number
bool ReadLnmPlan(CFlightPlan& plan, const std::string& path, std::string* pstrReason = nullptr);
// The same from what is left of stream.
bool ReadLnmPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr);
// The same from the bytes of a file (for tests and fuzzing).
bool ReadLnmPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason = nullptr);
