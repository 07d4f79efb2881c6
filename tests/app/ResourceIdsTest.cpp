// res/resource.h after <windows.h>, which defines IDOK and IDCANCEL as
// macros of the same values: it must still compile, and mean the same ids.
#define IDOK 1
#define IDCANCEL 2

#include "res/resource.h"

static_assert(IDOK == 1 && IDCANCEL == 2);
static_assert(IDC_INPUT_FILE == 1000 && IDC_RESULT == 1006);
