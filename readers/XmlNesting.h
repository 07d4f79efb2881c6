#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The deepest nesting of elements an FSX plan is read with; real plans nest
// five or six deep.
constexpr std::size_t kMaxXmlNesting = 256;

// Checks, without building anything, how deep TinyXML would nest elements
// while parsing text (a document as TinyXML is given it: ending at its first
// NUL byte, with LF line ends). TinyXML parses each element inside the call
// for its parent, so a document nested thousands deep overflows the stack;
// this walks the same way with a list of open elements instead. False, with
// why in strReason, when elements nest deeper than nMaxDepth before the
// parser would have stopped:
//   line 258: elements nested more than 256 deep; no plan nests that deep
bool CheckXmlNesting(std::string_view text, std::string& strReason, std::size_t nMaxDepth = kMaxXmlNesting);
