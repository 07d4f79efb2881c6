#include <gtest/gtest.h>

#include <string>

#include "text/QuoteText.h"

namespace {

TEST(QuoteText, QuotesAndEscapesForAOneLineMessage)
{
    // nMaxBytes counts bytes of text, not of output: "ABC" and a three-byte override make 6 and
    // fit a limit of 6, though nine characters stand between the quotes.
    struct Row {
        const char* name;
        std::string text;
        std::size_t nMaxBytes;
        std::string expected;
    };
    // The length 4 keeps the NUL in its string, which would otherwise end there. Literals are
    // split where a hex digit follows an escape, since "\x9B2J" would read 9B2 as one number.
    const Row rows[] = {
        {"empty", "", 60, "\"\""},
        {"printable ASCII as it is", "N47* 26.99'", 60, "\"N47* 26.99'\""},
        {"UTF-8 degree sign kept", "N47\xC2\xB0 27'", 60, "\"N47\xC2\xB0 27'\""},
        {"single-byte degree sign escaped", "N47\xB0 27'", 60, "\"N47\\xB0 27'\""},
        {"tab, NUL and DEL escaped", std::string("A\t\0\x7F", 4), 60, "\"A\\x09\\x00\\x7F\""},
        {"truncated UTF-8 sequence escaped", "A\xE2\x82", 60, "\"A\\xE2\\x82\""},
        {"overlong UTF-8 form escaped", "\xC0\xAF", 60, "\"\\xC0\\xAF\""},
        {"UTF-16 surrogate in UTF-8 escaped", "\xED\xA0\x80", 60, "\"\\xED\\xA0\\x80\""},
        {"four-byte sequence kept", "\xF0\x9F\x9B\xA9", 60, "\"\xF0\x9F\x9B\xA9\""},
        // What a terminal would act on, or what hides or reorders the text around it.
        {"ESC escaped", "\x1B[2J", 60, "\"\\x1B[2J\""},
        {"C1 control CSI escaped", "\xC2\x9B" "2J", 60, "\"\\u009B2J\""},
        {"first and last C1 controls escaped", "\xC2\x80\xC2\x9F\xC2\xA0", 60, "\"\\u0080\\u009F\xC2\xA0\""},
        {"bidi override escaped", "\xE2\x80\xAEgnp.exe", 60, "\"\\u202Egnp.exe\""},
        {"bidi isolate and mark escaped", "\xE2\x81\xA6x\xE2\x80\x8F", 60, "\"\\u2066x\\u200F\""},
        {"zero-width space escaped", "A\xE2\x80\x8B" "B", 60, "\"A\\u200BB\""},
        {"byte-order mark escaped", "\xEF\xBB\xBFI", 60, "\"\\uFEFFI\""},
        {"line separator escaped", "A\xE2\x80\xA8" "B", 60, "\"A\\u2028B\""},
        {"en dash kept", "A\xE2\x80\x93" "B", 60, "\"A\xE2\x80\x93" "B\""},
        {"an escaped character counts its own bytes", "ABC\xE2\x80\xAE", 6, "\"ABC\\u202E\""},
        {"longer text cut", "ABCDEFGH", 5, "\"ABCDE...\""},
        {"text of exactly the limit not cut", "ABCDE", 5, "\"ABCDE\""},
        {"a sequence is never cut in two", "ABCD\xC2\xB0", 5, "\"ABCD...\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QuoteText(row.text, row.nMaxBytes), row.expected);
    }
}

// The escape without the quotes, as a reason shows a key or an ident and a
// terminal a path: what sits between QuoteText's quotes, nothing added.
TEST(EscapeText, EscapesWithoutQuotes)
{
    struct Row {
        const char* name;
        std::string text;
        std::size_t nMaxBytes;
        std::string expected;
    };
    // With a limit of 5, ABCD leaves one byte, too few for the two-byte degree sign, so the whole
    // sign goes.
    const Row rows[] = {
        {"empty gives empty", "", 60, ""},
        {"plain text as it is", "waypoint.2", 60, "waypoint.2"},
        {"a double quote inside is kept", "say \"hi\"", 60, "say \"hi\""},
        {"a control byte escaped", "K\x01SEA", 60, "K\\x01SEA"},
        {"a zero-width space escaped", "A\xE2\x80\x8B", 60, "A\\u200B"},
        {"longer text cut", "ABCDEFGH", 5, "ABCDE..."},
        {"a sequence is never cut in two", "ABCD\xC2\xB0", 5, "ABCD..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EscapeText(row.text, row.nMaxBytes), row.expected);
    }
    // Reasons name keys with the default limit of 60 bytes.
    EXPECT_EQ(EscapeText(std::string(60, 'a')), std::string(60, 'a'));
    // The dots come on top of the limit: 60 bytes kept and three dots make 63.
    EXPECT_EQ(EscapeText(std::string(61, 'a')), std::string(60, 'a') + "...");
}

}  // namespace
