#pragma once

#include <iosfwd>
#include <string>

class CFlightPlan;

// Reads an FS9 plan of key=value lines:
//   departure_id=ABCD, N51* 28.65', W000* 27.70', +000083.00
//   destination_id=WXYZ, N48* 43.38', E002* 22.75', +000392.00
//   waypoint.0=ABCD, A, N51* 28.65', W000* 27.70', +000083.00,
//   waypoint.1=XX, KOPEX, , KOPEX, I, N50* 58.10', E001* 32.40', +000000.00,
// Keys are exact; other lines are skipped. A waypoint value of 7 or more fields
// takes name, latitude and longitude from fields 1, 5, 6, a shorter one from
// 0, 2, 3. False when the file cannot be opened or read, a line is over
// 1 MiB, an airport or waypoint name holds a control character, or a waypoint
// lacks a field or has coordinates that cannot be read; the plan then holds
// what was read before and must be discarded, and *pstrReason (when given)
// says where and why:
//   line 7: waypoint.2 has 3 fields; a waypoint needs at least 4
// A reason never changes what is read.
bool ReadFs9Plan(CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr);
bool ReadFs9Plan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr);
