#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

class CFlightPlan;

// The largest FSX plan file read.
constexpr std::size_t kMaxFsxBytes = std::size_t(64) << 20;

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
// A file over kMaxFsxBytes is refused before it is read ("the file is over
// 64 MiB long; no plan is that long"; a plan of 100,000 waypoints is 16 MB),
// and a line over 1 MiB as the other readers refuse it:
//   line 3 is over 1 MiB long; no plan has lines that long
bool ReadFsxPlan(CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr);
// The same from what is left of stream; one that does not tell how much is
// left is read no further than kMaxFsxBytes and one byte.
bool ReadFsxPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr);

// The same from the bytes of a file (for tests and fuzzing).
bool ReadFsxPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason = nullptr);
