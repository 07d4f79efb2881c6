#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class CFlightPlan;

// Reads an FSX plan with TinyXML:
//   <SimBase.Document ...><FlightPlan.FlightPlan>
//     <DepartureID>ABCD</DepartureID><DestinationID>WXYZ</DestinationID>
//     <ATCWaypoint id="ABCD"><WorldPosition>N51° 28' 39.00",W0° 27' 42.00",+000083.00</WorldPosition>
// Element and attribute names are exact. An element or attribute without text
// gives empty text. False when the file cannot be loaded or parsed, elements
// nest deeper than kMaxXmlNesting (checked before parsing), one of the four
// outer elements is missing, an airport or id holds a control character, or
// a waypoint's position has fewer than two fields or cannot be read; the plan then must be discarded, and *pstrReason
// (when given) says where and why: the parser's error with its line and
// column, the missing element by name, or
//   line 12: ATCWaypoint 3 ("KOPEX"): no WorldPosition element
// A waypoint with neither (as MSFS 2024 saves them) is named by its ICAOIdent:
//   line 21: waypoint 1 (NEKLO) has no coordinates: plans saved for MSFS 2024
//   leave them out; save or export the plan for MSFS 2020, FSX or X-Plane, ...
// A reason never changes what is read.
bool ReadFsxPlan(CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr);
// The same from what is left of stream.
bool ReadFsxPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr);

// The same from the bytes of a file (for tests and fuzzing).
bool ReadFsxPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason = nullptr);
