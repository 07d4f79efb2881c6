#include "readers/Reason.h"

#include <utility>

bool FailWithReason(std::string* pstrReason, std::string strReason)
{
    if (pstrReason)
        *pstrReason = std::move(strReason);
    return false;
}
