#pragma once

#include <iosfwd>
#include <string>

class CFlightPlan;

// Reads an X-Plane plan: four header lines, then route entries of at least
// five space-separated fields, such as
//   1 KSEA 0.000000 47.449889 -122.311778
// (type, identifier, ignored, latitude, longitude). Every entry becomes a
// waypoint; the first type-1 entry is the departure, the last later one the
// destination. Other lines are skipped. False only when the file cannot be
// opened or read; *pstrReason (when given) then holds the system's text, as
// "No such file or directory" or "read error: Input/output error".
bool ReadXPlanePlan(CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr);
bool ReadXPlanePlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr);
