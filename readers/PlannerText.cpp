/*
 * Gathers a planner file's bytes, parses them as XML and picks values out of the result. The three
 * ReadPlanner functions differ only in where the bytes come from: each passes a string of its own
 * to readText, with pContext handed through untouched. ParseXmlBytes normalises such bytes before
 * TinyXML sees them, and the element helpers read the document it fills. Nothing is shared between
 * calls.
 */
#include "readers/PlannerText.h"

#include <tinyxml.h>

#include <exception>
#include <utility>

#include "model/NumberText.h"
#include "readers/InputFile.h"
#include "readers/Reason.h"
#include "readers/Utf16Text.h"
#include "readers/XmlNesting.h"
#include "text/QuoteText.h"

namespace {

// More NULs than the longest UTF-8 sequence has bytes, so a lead byte at the very end makes
// TinyXML step onto a NUL, not past the buffer.
constexpr std::size_t kParsePadding = 8;

}  // namespace

bool ReadDecimalDegrees(std::string_view text, const char* pszWhat, double dLimit, double& dValue,
                        std::string& strProblem)
{
    // Blanks around the number, as an XML element's text may have them.
    const std::size_t start = text.find_first_not_of(" \t\n");
    // For "\n 47.5 \n" start is 2 and the last digit is at 5, so 5 + 1 - 2 = 4 characters remain.
    // Text of blanks alone becomes empty.
    text = start == std::string_view::npos ? std::string_view() : text.substr(start, text.find_last_not_of(" \t\n") + 1 - start);
    if (!IsPlainDecimal(text)) {
        strProblem = std::string("the ") + pszWhat + " " + QuoteText(text) + " is not a decimal number";
        return false;
    }
    dValue = ParseDecimal(text);
    // Both limits are allowed, and the negated test also refuses a NaN. dValue has already been
    // overwritten when this fails.
    if (!(dValue >= -dLimit && dValue <= dLimit)) {
        const std::string limit = std::to_string(static_cast<int>(dLimit));
        strProblem = std::string("the ") + pszWhat + " " + QuoteText(text) + " is outside -" + limit + " to " + limit;
        return false;
    }
    return true;
}

bool ParseXmlBytes(std::string bytes, TiXmlDocument& document, std::string* pstrReason)
{
    if (StartsWithUtf16Mark(bytes)) {
        std::string utf8;
        if (!DecodeUtf16(bytes, utf8, pstrReason))
            return false;
        bytes = std::move(utf8);
    }
    // Rewrites in place: nText never passes i, so no unread byte is lost. "a\r\nb" shrinks to
    // "a\nb", one LF per line end, which keeps TinyXML's row numbers true to the input.
    std::size_t nText = 0;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        bytes[nText++] = bytes[i] == '\r' ? '\n' : bytes[i];
    }
    bytes.resize(nText);
    std::string strReason;
    // Must come before Parse, which recurses for each nested element and could exhaust the stack.
    if (!CheckXmlNesting(bytes, strReason))
        return FailWithReason(pstrReason, strReason);
    // Padding past a UTF-8 sequence cut at the end, as for FSX plans.
    bytes.append(kParsePadding, '\0');
    document.Parse(bytes.c_str());
    if (document.Error()) {
        if (document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
            return FailWithReason(pstrReason, "empty document");
        return FailWithReason(pstrReason, ParserErrorText(document));
    }
    return true;
}

std::string ElementText(const TiXmlElement* element)
{
    // Only the first child counts: text that follows a comment or a nested element is not found.
    const TiXmlNode* child = element ? element->FirstChild() : nullptr;
    return child && child->Type() == TiXmlNode::TINYXML_TEXT ? std::string(child->Value()) : std::string();
}

std::string ChildElementText(const TiXmlElement* element, const char* name)
{
    // A null element gives empty text, so lookups of optional elements can be chained without
    // checks.
    return ElementText(element ? element->FirstChildElement(name) : nullptr);
}

// Unlike the two helpers above, needs a non-null element.
std::size_t ElementLine(const TiXmlElement* element)
{
    return static_cast<std::size_t>(element->Row());
}

bool ReadPlannerFile(const std::string& path, std::string* pstrReason,
                     bool (*readText)(std::string bytes, void* pContext, std::string* pstrReason), void* pContext)
{
    try {
        std::string bytes;
        {
            // The inner scope closes the file before readText runs.
            CInputFile file;
            if (!file.Open(path, pstrReason) || !AppendRemainingBytes(file.Stream(), bytes, pstrReason))
                return false;
        }
        // Still inside the try, so an exception thrown by readText also ends as a false return.
        return readText(std::move(bytes), pContext, pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");
    }
}

bool ReadPlannerStream(std::istream& stream, std::string* pstrReason,
                       bool (*readText)(std::string bytes, void* pContext, std::string* pstrReason), void* pContext)
{
    try {
        std::string bytes;
        return AppendRemainingBytes(stream, bytes, pstrReason) && readText(std::move(bytes), pContext, pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");
    }
}

bool ReadPlannerBytes(std::string_view bytes, std::string* pstrReason,
                      bool (*readText)(std::string bytes, void* pContext, std::string* pstrReason), void* pContext)
{
    try {
        // readText takes a string it may alter, so the caller's bytes are copied, inside the try
        // because the copy can run out of memory.
        return readText(std::string(bytes), pContext, pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");
    }
}

std::string PlannerWaypointText(std::size_t nLine, const char* pszWhat, std::size_t nIndex, std::string_view name)
{
    // nIndex is printed as given; the caller chooses where counting starts.
    return LineReason(nLine, std::string(pszWhat) + " " + std::to_string(nIndex) + " (" + QuoteText(name) + ")");
}
