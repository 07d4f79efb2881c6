// The names Windows takes for devices or shortens, as the Windows build
// refuses them for inputs and outputs.

#include <gtest/gtest.h>

#include <string>

#include "text/WindowsFileName.h"

namespace {

// Only the last path component counts, up to its first dot or colon and without trailing spaces,
// in any case: "lpt9.tar.gz" gives LPT9, and a folder named nul gives nothing.
TEST(WindowsDeviceName, NamesWindowsTakesForDevices)
{
    // The path is wide but the expected name is UTF-8, so a superscript one (U+00B9) comes back as
    // the bytes C2 B9. Empty means no device.
    struct Row {
        const wchar_t* path;
        const char* expected;
    };
    const Row rows[] = {
        {L"nul", "NUL"},
        {L"NUL", "NUL"},
        {L"aux.FP", "AUX"},
        {L"AUX", "AUX"},
        {L"com1.FP", "COM1"},
        {L"nul.fms", "NUL"},
        {L"NUL .FP", "NUL"},
        {L"Con.", "CON"},
        {L"prn. .", "PRN"},
        {L"lpt9.tar.gz", "LPT9"},
        {L"COM0", "COM0"},
        {L"C:\\plans\\nul.pln", "NUL"},
        {L"..\\out/aux.svg", "AUX"},
        {L"C:com2.FP", "COM2"},
        {L"aux:stream", "AUX"},
        {L"COM\u00B9.FP", "COM\xC2\xB9"},
        {L"lpt\u00B3", "LPT\xC2\xB3"},
        // Not devices.
        {L"console.pln", ""},
        {L"COM10", ""},
        {L"nul_x.pln", ""},
        {L"anul.FP", ""},
        {L"C:\\nul\\plan.FP", ""},
        {L"COM\u2074", ""},
        {L"", ""},
        // Named as they are written.
        {L"\\\\?\\C:\\plans\\nul.pln", ""},
        {L"\\\\.\\COM1", ""},
    };
    for (const Row& row : rows) {
        // The trace is narrow text, so the wide path is shown by its length: "aux.FP" gives "AUX
        // 6".
        SCOPED_TRACE(std::string(row.expected) + " " + std::to_string(std::wstring(row.path).size()));
        EXPECT_EQ(WindowsDeviceName(row.path), row.expected);
    }
}

// The last component decides here too, so a dot ending a folder's name does not count.
TEST(WindowsFileName, EndsInDotOrSpace)
{
    struct Row {
        const wchar_t* path;
        bool expected;
    };
    const Row rows[] = {
        {L"dot.FP.", true},      {L"y.pln ", true},          {L"C:\\out\\x.pln.", true}, {L"x. . ", true},
        {L"dot.FP", false},      {L".", false},              {L"..", false},             {L"C:\\out.\\x.FP", false},
        {L"C:\\out\\", false},   {L"\\\\?\\C:\\x.pln.", false}, {L"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(std::wstring(row.path).size()));
        EXPECT_EQ(EndsInDotOrSpace(row.path), row.expected);
    }
}

}  // namespace
