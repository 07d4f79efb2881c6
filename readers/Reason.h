#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlDocument;

// Stores strReason in *pstrReason when a place for it was given; false, for
// returning at once.
bool FailWithReason(std::string* pstrReason, std::string strReason);

// A reason about one line of a plan (numbered from 1), the way every reader
// says where: LineReason(12, "no WorldPosition element") is
//   line 12: no WorldPosition element
std::string LineReason(std::size_t nLine, std::string_view reason);

// TinyXML's error as a reason, with its place when the parser knows it:
//   line 3, column 1: not well-formed XML (error reading end tag)
std::string ParserErrorText(const TiXmlDocument& document);

