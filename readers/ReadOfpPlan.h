#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class CFlightPlan;

// Reads a online planner's flight file (OFP), in XML or JSON:
//   <OFP><origin><icao_code>KSEA</icao_code><pos_lat>47.449889</pos_lat>
//     <pos_long>-122.311778</pos_long></origin><destination>...</destination>
//     <navlog><fix><ident>SEA</ident><type>vor</type><pos_lat>...</pos_lat>...</fix>...
// or the same members in JSON: {"origin": {"icao_code": "KSEA", ...},
//   "navlog": {"fix": [{"ident": "SEA", ...}, ...]}} (or "navlog": [...]).
// Only those members are read; the rest of a response is stepped over. The
// waypoints are the origin, the fixes in order but the TOC and TOD points
// (type ltlg), and the destination; the airports are not repeated where the
// first or the last fix is one already. False when the text cannot be parsed,
// origin, destination or navlog is missing, a name holds a control character,
// or a pos_lat or pos_long is not a decimal number within range:
//   line 40: fix 3 ("SEA"): the latitude "4a" is not a decimal number
bool ReadOfpPlan(CFlightPlan& plan, const std::string& path, std::string* pstrReason = nullptr);
// The same from what is left of stream.
bool ReadOfpPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr);
// The same from the bytes of a file (for tests and fuzzing).
bool ReadOfpPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason = nullptr);
