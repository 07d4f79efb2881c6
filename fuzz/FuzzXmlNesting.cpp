// The nesting count on arbitrary bytes, against TinyXML itself: whatever
// TinyXML nests deeper than a limit, the count refuses for that limit; what
// TinyXML parses without an error, the count accepts at the depth TinyXML
// gives it. So at the readers' limit a document TinyXML nests less than 200
// deep (without an error) is read, and one it would nest more than 256 deep
// is refused. (libFuzzer's inputs are small enough for TinyXML's recursion.)

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzPlanCheck.h"
#include "readers/XmlNesting.h"

namespace {

std::size_t TinyXmlDepth(const TiXmlNode* node)
{
    std::size_t nDeepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        nDeepest = std::max(nDeepest, TinyXmlDepth(child));
    return nDeepest + (node->ToElement() ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::min(text.size(), text.find('\0')));
    // As the reader gives it: NUL padding past the end.
    const std::string padded = text + std::string(8, '\0');
    TiXmlDocument document;
    document.Parse(padded.c_str());
    const std::size_t nDepth = TinyXmlDepth(&document);
    std::string reason;
    if (nDepth > 0 && CheckXmlNesting(text, reason, nDepth - 1))
        fuzzcheck::Fail("nesting count", "refused below TinyXML's depth " + std::to_string(nDepth), "accepted");
    if (!document.Error() && !CheckXmlNesting(text, reason, nDepth))
        fuzzcheck::Fail("nesting count", "accepted at TinyXML's depth " + std::to_string(nDepth) + " (no error)",
                        reason);
    return 0;
}
