#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The deepest nesting of elements an FSX plan is read with; real plans nest
// five or six deep.
constexpr std::size_t kMaxXmlNesting = 256;

// Counts, in one pass and without building anything, how deep TinyXML would
// nest elements while parsing text (a document as TinyXML is given it: ending
// at its first NUL byte, with LF line ends). TinyXML parses each element
// inside the call for its parent, so a document nested thousands deep
// overflows the stack. False, with why in strReason, when the count goes past
// nMaxDepth:
//   line 258: elements nested more than 256 deep; no plan nests that deep
// The count steps over comments, CDATA sections, declarations, other markup
// and quoted attribute values as TinyXML does (a UTF-8 lead byte or a
// character reference in text can step over a '<' or a quote), so markup
// hidden there never counts. It knows no element names and no attribute rules:
// every end tag in an element closes it, and the count goes on past a
// mismatched end tag or a duplicate attribute, where TinyXML gives up. So:
//   - a document TinyXML parses without an error is refused exactly when
//     TinyXML nests it deeper than nMaxDepth ("<a><b></b></a>" is 2 deep);
//   - a document TinyXML nests deeper is always refused, broken or not;
//   - a broken one may be refused that TinyXML would nest less deeply
//     ("<a x='1' x='2'>" then 300 start tags): it is refused either way, only
//     the reason differs.
bool CheckXmlNesting(std::string_view text, std::string& strReason, std::size_t nMaxDepth = kMaxXmlNesting);
