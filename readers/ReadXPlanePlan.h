#pragma once

#include <iosfwd>
#include <string>

class CFlightPlan;

// Reads an X-Plane plan: four header lines, then route entries of at least
// five fields separated by runs of spaces and tabs, such as
//   1 KSEA 0.000000 47.449889 -122.311778
//   28 WP_Ridge  4900 40.686886 -75.930634
// (type, identifier, ignored, latitude, longitude). Every entry becomes a
// waypoint; the first type-1 entry is the departure, the last later one the
// destination. Other lines, blank ones too, are skipped; those of one to four
// fields are named in *pstrWarning (when given; empty when there is nothing
// to warn about), the first ten by number:
//   line 8 has fewer than five fields and was skipped
//   lines 7 and 9 have fewer than five fields and were skipped
//   lines 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 and 3 more have fewer than five fields and were skipped
// False when the file
// cannot be opened or read, a line is over 1 MiB, an identifier holds a
// control character, or a coordinate is beyond any number ("1e400"); *pstrReason (when given) then says why: the system's
// text, as "No such file or directory" or "read error: Input/output error",
// or the line:
//   line 6: waypoint "SEA\x01" holds the control character \x01, which an FP file cannot hold
bool ReadXPlanePlan(CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr,
                    std::string* pstrWarning = nullptr);
bool ReadXPlanePlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr,
                    std::string* pstrWarning = nullptr);
