#pragma once

#include <string>
#include <system_error>

// The system's text for an errno value, such as "No space left on device".
// errno values are the generic category's on every platform (on Windows the
// system category means Windows error codes).
inline std::string SystemErrorText(int nErrno)
{
    return std::generic_category().message(nErrno);
}
