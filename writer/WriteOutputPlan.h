#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

class CFlightPlan;
class COutputFolder;
class CWaypoint;

// Writes plan as an FP plan file: tab-indented XML, CR LF line ends,
// coordinates with six decimals and "." whatever the locale. "&", "<" and ">"
// in names are escaped.
//
// The plan is rendered piece by piece and put in place by SaveOutputFile
// (savefile/OutputFile.h): the path ends up holding its earlier content or the
// complete plan, never a part of it.
// False when the plan could not be put in place, with the reason in
// *pstrReason when given ("cannot write: No space left on device").
bool WriteOutputPlan(const CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr);
// The same for strName in a folder held open for a run of outputs.
bool WriteOutputPlan(const CFlightPlan& plan, COutputFolder& folder, const std::string& strName,
                     std::string* pstrReason = nullptr);

// A coordinate as the FP plan file has it: fixed notation with six decimals,
// "." whatever the locale, "-" for negative zero and negatives that round to
// zero; the bytes std::to_chars(first, ..., fixed, 6) gives. first must have
// room for kCoordinateBufferSize bytes; returns the end of the text.
constexpr std::size_t kCoordinateBufferSize = 400;
char* FormatCoordinate(char* first, double dValue);

// Writes waypoint's ten-line Route_Waypoint block of the FP plan file
// (tab-indented, CR LF line ends) to stream.
void WriteWaypointXml(const CWaypoint& waypoint, std::ostream& stream);

// The whole FP plan file as text.
std::string RenderOutputPlan(const CFlightPlan& plan);

// Writes the whole FP plan file to stream; false when the stream fails.
bool WriteOutputPlan(const CFlightPlan& plan, std::ostream& stream);
