#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

class TiXmlDocument;
class TiXmlElement;

// What the readers of the planners' files (Little Navmap, Garmin FPL, OFP)
// share: their coordinates in decimal degrees, and their XML parsed as the
// FSX reader parses its own.

// A coordinate written in decimal degrees: an optional sign, then digits with
// an optional point and fraction, and within -dLimit to dLimit. False, with
// why in strProblem, otherwise:
//   ReadDecimalDegrees("47.449889", "latitude", 90, d)  -> true, d = 47.449889
//   ReadDecimalDegrees("47,4", "latitude", 90, d)      -> false:
//     the latitude "47,4" is not a decimal number
//   ReadDecimalDegrees("-190", "longitude", 180, d)    -> false:
//     the longitude "-190" is outside -180 to 180
bool ReadDecimalDegrees(std::string_view text, const char* pszWhat, double dLimit, double& dValue,
                        std::string& strProblem);

// Parses the bytes of an XML file into document as the FSX reader does: UTF-16
// with a byte-order mark decoded, the text ended at its first NUL, CR LF and
// a lone CR read as LF, nesting bounded by kMaxXmlNesting before the parse.
// False, with why in *pstrReason, when it cannot be parsed:
//   line 3, column 1: not well-formed XML (error reading end tag)
bool ParseXmlBytes(std::string bytes, TiXmlDocument& document, std::string* pstrReason);

// The text of an element (its first child node's value); empty when it has none.
std::string ElementText(const TiXmlElement* element);

// The text of element's first child element of that name; empty when there is none.
std::string ChildElementText(const TiXmlElement* element, const char* name);

// The line an element starts on, from 1.
std::size_t ElementLine(const TiXmlElement* element);

// Runs readText on the bytes of the file at path, of what is left of stream,
// or of bytes; memory that runs out is "out of memory".
bool ReadPlannerFile(const std::string& path, std::string* pstrReason,
                     bool (*readText)(std::string bytes, void* pContext, std::string* pstrReason), void* pContext);
bool ReadPlannerStream(std::istream& stream, std::string* pstrReason,
                       bool (*readText)(std::string bytes, void* pContext, std::string* pstrReason), void* pContext);
bool ReadPlannerBytes(std::string_view bytes, std::string* pstrReason,
                      bool (*readText)(std::string bytes, void* pContext, std::string* pstrReason), void* pContext);

// "line 14: waypoint 2 ("SEA")", the start of a reason about one waypoint.
std::string PlannerWaypointText(std::size_t nLine, const char* pszWhat, std::size_t nIndex, std::string_view name);
