/*
 * Builds the text of failure reasons, so that a caller can store one and return false in a single
 * statement, or put a place in front of it.
 */
#include "readers/Reason.h"

#include <tinyxml.h>

#include <utility>

bool FailWithReason(std::string* pstrReason, std::string strReason)
{
    if (pstrReason)
        *pstrReason = std::move(strReason);
    return false;
}

std::string LineReason(std::size_t nLine, std::string_view reason)
{
    std::string text = "line " + std::to_string(nLine) + ": ";
    text += reason;
    return text;
}

std::string ParserErrorText(const TiXmlDocument& document)
{
    std::string text = document.ErrorDesc();
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    // Only an ASCII capital is lowered, because the description now continues a sentence: "Error
    // reading end tag." becomes "error reading end tag".
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    text = "not well-formed XML (" + text + ")";
    if (document.ErrorRow() <= 0)
        return text;
    return "line " + std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) + ": " +
           text;
}

