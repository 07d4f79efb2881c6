#include <gtest/gtest.h>

#include <string>

#include "text/Utf8Sequence.h"

namespace {

// The first and last values of each length, and the first byte past each
// edge: a check off by one at a range's end keeps or escapes the wrong
// character in every reason and picture.
TEST(Utf8SequenceLength, TakesWellFormedSequencesOnly)
{
    struct Row {
        const char* name;
        std::string text;
        std::size_t nExpected;
    };
    const Row rows[] = {
        {"empty", "", 0},
        {"ASCII is no sequence", "A", 0},
        {"U+0080, the first of two bytes", "\xC2\x80", 2},
        {"U+07FF, the last of two bytes", "\xDF\xBF", 2},
        {"U+0800, the first of three bytes", "\xE0\xA0\x80", 3},
        {"U+D7FF, just below the surrogates", "\xED\x9F\xBF", 3},
        {"U+E000, just above the surrogates", "\xEE\x80\x80", 3},
        {"U+FFFF, the last of three bytes", "\xEF\xBF\xBF", 3},
        {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", 4},
        {"U+10FFFF, the last value", "\xF4\x8F\xBF\xBF", 4},
        {"bytes after the sequence are not counted", "\xC2\xB0" "27'", 2},
        {"a lone continuation byte", "\x80", 0},
        {"a continuation byte missing", "\xC2" "A", 0},
        {"truncated: two of three bytes", "\xE2\x82", 0},
        {"truncated: three of four bytes", "\xF0\x9F\x9B", 0},
        {"overlong: C0", "\xC0\x80", 0},
        {"overlong: C1", "\xC1\xBF", 0},
        {"overlong: three bytes for U+07FF", "\xE0\x9F\xBF", 0},
        {"overlong: four bytes for U+FFFF", "\xF0\x8F\xBF\xBF", 0},
        {"surrogate U+D800", "\xED\xA0\x80", 0},
        {"surrogate U+DFFF", "\xED\xBF\xBF", 0},
        {"above U+10FFFF: F4 90", "\xF4\x90\x80\x80", 0},
        {"above U+10FFFF: F5", "\xF5\x80\x80\x80", 0},
        {"no lead byte FF", "\xFF\x80", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8SequenceLength(row.text), row.nExpected);
    }
}

}  // namespace
