/*
 * Runs tables of texts through SplitFields and TrimWhitespace and compares the results with what
 * is written beside them. The rows fix the edge cases that callers meet: empty text, repeated or
 * trailing delimiters, and bytes that only look like blanks. SplitFields leaves blanks alone, so
 * trimming is a separate step.
 */
#include <gtest/gtest.h>

#include "model/TextFields.h"

namespace {

using Fields = std::vector<std::string>;

TEST(SplitFields, CutsAtEveryDelimiter)
{
    struct Row {
        const char* name;
        std::string text;
        char delimiter;
        Fields expected;
    };
    // A delimiter ends a field; text after the last one is a field only if there is some. So "a,"
    // gives one field, "a,," gives "a" and "", and five spaces give five empty fields, not six.
    const Row rows[] = {
        {"empty text gives no fields", "", ',', {}},
        {"no delimiter gives the whole text", "a", ',', {"a"}},
        {"two fields", "a,b", ',', {"a", "b"}},
        {"two delimiters in a row give an empty field", "a,,b", ',', {"a", "", "b"}},
        {"delimiter at the start gives an empty first field", ",a", ',', {"", "a"}},
        {"delimiter at the end gives no empty last field", "a,", ',', {"a"}},
        {"two delimiters at the end give one empty field", "a,,", ',', {"a", ""}},
        {"a single delimiter gives one empty field", ",", ',', {""}},
        {"only the given delimiter splits", "k=v,w", '=', {"k", "v,w"}},
        {"two spaces give an empty field", "a  b", ' ', {"a", "", "b"}},
        {"leading space gives an empty field", " a", ' ', {"", "a"}},
        {"five spaces give five empty fields", "     ", ' ', {"", "", "", "", ""}},
        {"fields are not trimmed", " a\t, b\r", ',', {" a\t", " b\r"}},
        {"bytes above 0x7F are ordinary", "\xB0,\xC2\xB0", ',', {"\xB0", "\xC2\xB0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitFields(row.text, row.delimiter), row.expected);
    }
}

TEST(TrimWhitespace, RemovesSpaceTabCrLfFromBothEnds)
{
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // "\xA0" is kept apart from "A" because A is a hex digit and would be read as part of the
    // escape. The NUL row gives its length, 3, since a plain literal would end at the first NUL.
    const Row rows[] = {
        {"empty stays empty", "", ""},
        {"only blanks become empty", " \t\r\n \n", ""},
        {"tab and space before, CR LF after", "\t ABCD\r\n", "ABCD"},
        {"inner blanks stay", "  two  words ", "two  words"},
        {"form feed and vertical tab are kept", "\fA\v", "\fA\v"},
        {"non-breaking space is kept", "\xA0" "A\xA0", "\xA0" "A\xA0"},
        {"NUL is kept", std::string("\0A\0", 3), std::string("\0A\0", 3)},
        {"nothing to trim", "N51* 28.65'", "N51* 28.65'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy, because the rows are const and the function changes its argument.
        std::string text = row.text;
        const std::string& result = TrimWhitespace(text);
        EXPECT_EQ(&result, &text);  // trimmed in place
        EXPECT_EQ(text, row.expected);
    }
}

}  // namespace
