#pragma once

#include <iosfwd>
#include <string>

class CFlightPlan;

// Reads an X-Plane 11/12 plan (the layout X-Plane writes since 11.10):
//   I
//   1100 Version
//   CYCLE 2312
//   ADEP KSEA
//   ADES KPDX
//   NUMENR 2
//   1 KSEA ADEP 433.000000 47.449889 -122.311778
//   1 KPDX ADES 30.000000 45.588722 -122.597500
// Lines end at LF; a CR is white space like spaces and tabs, and runs of them
// separate fields. Lines 1 and 2 are the header, blank lines are skipped.
// Before NUMENR, ADEP/DEP and ADES/DES set the airports (the last wins) and
// other keywords are ignored; NUMENR N is followed by exactly N entries
// (TYPE IDENT VIA ALTITUDE LATITUDE LONGITUDE, more fields ignored), each a
// waypoint. An airport still empty then comes from the first entry whose VIA
// is ADEP or DEP, or the last whose VIA is ADES or DES. A file that ends
// before NUMENR's count, its last entry closing the route (VIA ADES or DES),
// is read as it stands, with a warning in *pstrWarning (when given; empty
// when there is nothing to warn about):
//   NUMENR announces 11 entries, the route ends at the destination after 9
// Nothing is skipped silently: false, with a reason naming the line in
// *pstrReason (when given), when NUMENR is missing or not a number, the
// entries are more than it says or fewer (without the route's end), an entry
// stands before it, an entry has fewer than six fields, a TYPE that is not
// all digits or a coordinate that is not a plain decimal in range, an
// identifier or airport holds a control character, a line is over 1 MiB, or
// the file holds a NUL byte:
//   line 9: entry 3 ("KOLM"): the latitude "47,5" is not a decimal number
// The plan then must be discarded.
bool ReadXPlane11Plan(CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr,
                      std::string* pstrWarning = nullptr);
bool ReadXPlane11Plan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason = nullptr,
                      std::string* pstrWarning = nullptr);
