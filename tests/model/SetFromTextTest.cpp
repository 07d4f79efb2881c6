/*
 * Checks how CWaypoint::SetFromText turns a name and two coordinate texts into signed degrees, and
 * what the waypoint holds when a text is refused. Texts that must be read go through ExpectValues,
 * which puts one on its axis beside a plain zero on the other. Refused texts are tried on a
 * waypoint that already holds values, so that what was overwritten and what was kept can be told
 * apart. The optional reason is checked for its exact wording, and for staying untouched on
 * success.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/Waypoint.h"

namespace {

// "\xB0" is the single-byte degree sign, "\xC2\xB0" the UTF-8 one.

enum Axis { LATITUDE, LONGITUDE };

// The other coordinate's text in a row: a plain zero that every rule reads.
constexpr const char* kZeroLatitude = "N0* 0'";
constexpr const char* kZeroLongitude = "E0* 0'";

// One text that must be read. The axis decides which argument it is passed as, and with it which
// letter can make dExpected negative.
struct CValueRow {
    const char* name;
    Axis axis;
    std::string text;
    double dExpected;
};

// Takes a pointer and a count so that tables of different lengths can share it. Each row gets a
// fresh waypoint, so no value carries over from the row before.
void ExpectValues(const CValueRow* rows, std::size_t nRows)
{
    for (std::size_t i = 0; i < nRows; ++i) {
        const CValueRow& row = rows[i];
        SCOPED_TRACE(row.name);
        CWaypoint waypoint;
        const bool bOk = row.axis == LATITUDE ? waypoint.SetFromText("WPT", row.text, kZeroLongitude)
                                              : waypoint.SetFromText("WPT", kZeroLatitude, row.text);
        // Ends this function at the first refused row, because the values of a refused waypoint
        // mean nothing here; the remaining rows are then not run.
        ASSERT_TRUE(bOk);
        EXPECT_EQ(waypoint.m_strName, "WPT");
        EXPECT_EQ(row.axis == LATITUDE ? waypoint.m_dLatitude : waypoint.m_dLongitude, row.dExpected);
        // The other axis must read as zero, which catches coordinates stored the wrong way round.
        EXPECT_EQ(row.axis == LATITUDE ? waypoint.m_dLongitude : waypoint.m_dLatitude, 0.0);
    }
}

// Values must match these to the last bit: minutes / 60 plus degrees, plus
// seconds / 3600, times the sign, in that order.
TEST(SetFromText, WorkedExamplesExactly)
{
    // For W122, 18' and 37.00", 18 / 60 + 122 + 37 / 3600 is 122.3102777..., and the W makes it
    // negative. Another order of the additions could round differently in the last bit and fail
    // the exact comparison.
    const CValueRow rows[] = {
        {"asterisk, decimal minutes", LATITUDE, "N47* 26.99'", 47.44983333333333},
        {"west, three-digit degrees", LONGITUDE, "W122* 18.71'", -122.31183333333334},
        {"degree byte with zero seconds", LATITUDE, "N47\xB0 27' 0.00\"", 47.45},
        {"UTF-8 degree sign with zero seconds", LATITUDE, "N47\xC2\xB0 27' 0.00\"", 47.45},
        {"UTF-8 degree sign with seconds", LONGITUDE, "W122\xC2\xB0 18' 37.00\"", -122.31027777777777},
        {"south", LATITUDE, "S33\xB0 52' 0.00\"", -33.86666666666667},
    };
    ExpectValues(rows, std::size(rows));
}

// Loose texts are read rather than refused as long as a degree marker and a space after it are
// there. Only a capital S on a latitude or a capital W on a longitude turns the sign. The first
// character is taken as the letter whatever it is: with a leading space, the degrees start at
// "N47" and the minutes, after that first space, at "N47*", so both read as 0.
TEST(SetFromText, EdgeShapesThatStillRead)
{
    const CValueRow rows[] = {
        {"lower-case s keeps the sign positive", LATITUDE, "s33* 52'", 33.86666666666667},
        {"lower-case w keeps the sign positive", LONGITUDE, "w122* 18.71'", 122.31183333333334},
        {"S makes only a latitude negative", LONGITUDE, "S122* 18.71'", 122.31183333333334},
        {"W makes only a longitude negative", LATITUDE, "W47* 26.99'", 47.44983333333333},
        {"leading space reads degrees and minutes from the letter", LATITUDE, " N47* 26.99'", 0.0},
        {"minutes without apostrophe run to the end", LATITUDE, "N47* 26.99", 47.44983333333333},
        {"number after the minutes ignored without a double quote", LATITUDE, "N47* 26' 30", 47.43333333333333},
        {"decimal comma ends the minutes", LATITUDE, "N47* 26,99'", 47.43333333333333},
        {"both markers", LATITUDE, "N47\xB0* 26'", 47.43333333333333},
        {"UTF-8 degree sign without seconds", LATITUDE, "N47\xC2\xB0 26.99'", 47.44983333333333},
        {"marker right after the letter gives zero degrees", LATITUDE, "N* 30'", 0.5},
        {"letters in place of the minutes read as zero", LATITUDE, "N47* XX'", 47.0},
        {"double quote with an empty seconds text", LATITUDE, "N47* 30' \"", 47.5},
    };
    ExpectValues(rows, std::size(rows));
}

// After false the record is partly set: the name always, the latitude when
// only the longitude failed. The caller throws it away. The reason names the
// text that failed and what it lacks; asking for it changes nothing.
TEST(SetFromText, RejectedTextsLeaveWhatWasSetBefore)
{
    // The three ways a text is refused, each as the end of the reason; the start names the axis
    // and quotes the text. In the quote a lone degree byte appears as \xB0 spelled out, while the
    // UTF-8 degree sign stays as it is.
    const std::string noMarker = " has no degree marker (\"*\" or a degree sign)";
    const std::string noSpace = " has no space before its minutes";
    const std::string noSecondsStart = " has a double quote but no \"' \" before its seconds";
    struct {
        const char* name;
        std::string latitude;
        std::string longitude;
        // True in the rows where the longitude is at fault: the latitude "N1* 30'" was already
        // stored by then, as 1 + 30 / 60 = 1.5.
        bool bLatitudeStored;
        std::string reason;
    } const rows[] = {
        {"latitude without a marker", "N47 26'", "E2* 15'", false, "the latitude \"N47 26'\"" + noMarker},
        {"empty latitude", "", "E2* 15'", false, "the latitude \"\"" + noMarker},
        {"longitude without a marker", "N1* 30'", "W122 18'", true, "the longitude \"W122 18'\"" + noMarker},
        {"empty longitude", "N1* 30'", "", true, "the longitude \"\"" + noMarker},
        // A marker but no space: the minutes have no start.
        {"latitude with a marker but no space", "N47*26'", "E2* 15'", false, "the latitude \"N47*26'\"" + noSpace},
        {"longitude with a marker but no space", "N1* 30'", "W122\xB0" "18'", true,
         "the longitude \"W122\\xB018'\"" + noSpace},
        // A double quote but no "' " pair after the minutes' apostrophe: the
        // seconds have no start.
        {"double quote without apostrophe-and-space pair", "N47* 26'30\"", "E2* 15'", false,
         "the latitude \"N47* 26'30\"\"" + noSecondsStart},
        {"double quote without apostrophe after the space", "N47* 26 30\"", "E2* 15'", false,
         "the latitude \"N47* 26 30\"\"" + noSecondsStart},
        {"apostrophe-and-space pair only before the minutes", "N47*' 26 30\"", "E2* 15'", false,
         "the latitude \"N47*' 26 30\"\"" + noSecondsStart},
        {"longitude with a double quote but no pair", "N1* 30'", "W122\xC2\xB0 18'37\"", true,
         "the longitude \"W122\xC2\xB0 18'37\"\"" + noSecondsStart},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row runs with and without a reason string, since a null pointer must lead to the
        // same result and the same stored values.
        for (const bool bAskReason : {false, true}) {
            CWaypoint waypoint;
            // 7 and 8 match no coordinate in the table, so finding them afterwards proves that the
            // field was not written.
            waypoint.SetFromDegrees("OLD", 7.0, 8.0);
            std::string reason;
            EXPECT_FALSE(waypoint.SetFromText("NEW", row.latitude, row.longitude, bAskReason ? &reason : nullptr));
            EXPECT_EQ(waypoint.m_strName, "NEW");
            EXPECT_EQ(waypoint.m_dLatitude, row.bLatitudeStored ? 1.5 : 7.0);
            // The longitude keeps its old value in every row, even where its own text is good (it
            // would be 2.25) and only the latitude failed.
            EXPECT_EQ(waypoint.m_dLongitude, 8.0);
            EXPECT_EQ(reason, bAskReason ? row.reason : "");
        }
    }
}

// The reason is written on failure only, so a caller that reuses the string must go by the return
// value, not by whether the string is empty.
TEST(SetFromText, ReasonUntouchedOnSuccess)
{
    CWaypoint waypoint;
    std::string reason = "unchanged";
    EXPECT_TRUE(waypoint.SetFromText("A", "N1* 30'", "E2* 15'", &reason));
    EXPECT_EQ(reason, "unchanged");
    EXPECT_EQ(waypoint.m_dLongitude, 2.25);
}

}  // namespace
