#pragma once

#include <iosfwd>
#include <string>

class CFlightPlan;

// Writes plan as an FP plan file: tab-indented XML, CR LF line ends,
// coordinates with six decimals and "." whatever the locale. "&", "<" and ">"
// in names are escaped.
//
// The plan is rendered piece by piece and put in place by SaveOutputFile
// (writer/OutputFile.h): the path ends up holding its earlier content or the
// complete plan, never a part of it.
// False when the plan could not be put in place, with the reason in
// *pstrReason when given ("cannot write: No space left on device").
bool WriteOutputPlan(const CFlightPlan& plan, std::string path, std::string* pstrReason = nullptr);

// The whole FP plan file as text.
std::string RenderOutputPlan(const CFlightPlan& plan);

// Writes the whole FP plan file to stream; false when the stream fails.
bool WriteOutputPlan(const CFlightPlan& plan, std::ostream& stream);
