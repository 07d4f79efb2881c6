/*
 * Checks that TerminalText escapes control bytes, invalid UTF-8 and reordering characters in a
 * path or message, and leaves the rest alone, whatever its length.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/TerminalText.h"

namespace {

TEST(TerminalText, EscapesWhatATerminalActsOnAndNothingElse)
{
    // Well past the 60 bytes at which EscapeText cuts by default, so a limit slipping in would
    // show.
    const std::string longName(200, 'a');
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The last row holds a real backslash, not an ESC byte: backslashes stay single, so escaping
    // twice does no harm.
    const Row rows[] = {
        {"a plain path as it is", "plans/KSEA-KPDX.fms", "plans/KSEA-KPDX.fms"},
        {"a long path not cut", longName, longName},
        {"names beyond ASCII kept", "Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC.fms", "Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC.fms"},
        {"title and clear-screen commands escaped", "evil\x1B]0;PWNED\a\x1B[2J.fms",
         "evil\\x1B]0;PWNED\\x07\\x1B[2J.fms"},
        {"a byte that is not UTF-8 escaped", "Z\xFCrich.fms", "Z\\xFCrich.fms"},
        {"bidi override escaped", "\xE2\x80\xAEgnp.fms", "\\u202Egnp.fms"},
        {"text escaped before stays", "the first line is \"\\x1B[2J\"", "the first line is \"\\x1B[2J\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TerminalText(row.text), row.expected);
    }
}

}  // namespace
