#include "readers/Reason.h"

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
