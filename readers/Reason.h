#pragma once

#include <string>

// Stores strReason in *pstrReason when a place for it was given; false, for
// returning at once.
bool FailWithReason(std::string* pstrReason, std::string strReason);
