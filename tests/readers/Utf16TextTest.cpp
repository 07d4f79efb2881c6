// Files saved as UTF-16 with a byte-order mark are read as the same text
// saved as UTF-8 with a UTF-8 byte-order mark, by every reader.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TestFiles.h"
#include "Utf16Text.h"
#include "model/FlightPlan.h"
#include "readers/ReadFs9Plan.h"
#include "readers/ReadFsxPlan.h"
#include "readers/ReadXPlane11Plan.h"
#include "readers/ReadXPlanePlan.h"
#include "readers/Utf16Text.h"
#include "writer/WriteOutputPlan.h"

namespace {

// The twins carry this mark because DecodeUtf16 puts it before the text it decodes, as the rows at
// the end expect. Both forms then reach a reader's parser as the same bytes.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

using Reader = bool (*)(CFlightPlan&, const std::string&, std::string*);

// What a reader makes of bytes: the FP plan file it leads to, or its reason.
std::string Outcome(Reader read, const std::string& bytes)
{
    CFlightPlan plan;
    std::string reason;
    // Success and failure share one string, so a single comparison covers both. The prefix tells
    // them apart.
    if (!read(plan, bytes, &reason))
        return "false: " + reason;
    std::ostringstream output;
    // EXPECT, not ASSERT: an ASSERT returns without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_TRUE(WriteOutputPlan(plan, output));
    return output.str();
}

// This and the three functions below give the readers one signature, so that the table can hold
// them as plain function pointers. Three wrap the bytes in a stream; the FSX reader takes them
// directly.
bool ReadFs9(CFlightPlan& plan, const std::string& bytes, std::string* pstrReason)
{
    std::istringstream stream(bytes);
    return ReadFs9Plan(plan, stream, pstrReason);
}

bool ReadFsx(CFlightPlan& plan, const std::string& bytes, std::string* pstrReason)
{
    return ReadFsxPlanFromBytes(plan, bytes, pstrReason);
}

bool ReadXPlane(CFlightPlan& plan, const std::string& bytes, std::string* pstrReason)
{
    std::istringstream stream(bytes);
    return ReadXPlanePlan(plan, stream, pstrReason);
}

bool ReadXPlane11(CFlightPlan& plan, const std::string& bytes, std::string* pstrReason)
{
    std::istringstream stream(bytes);
    return ReadXPlane11Plan(plan, stream, pstrReason);
}

// Plans with names outside ASCII, one beyond U+FFFF, that come out in UTF-8.
const struct {
    // The FSX text declares UTF-16 in its UTF-8 twin too, so that row passes only if the
    // byte-order mark, not the declaration, decides how the bytes are read.
    const char* name;
    Reader read;
    std::string text;  // UTF-8, without a mark
} kPlans[] = {
    {"FS9", ReadFs9,
     "[flightplan]\r\ndeparture_id=LSZH, N47* 27.48', E8* 32.93', +001416.00\r\ndestination_id=EDDM\r\n"
     "waypoint.0=Z\xC3\xBCrich, A, N47* 27.48', E8* 32.93', +001416.00,\r\n"
     "waypoint.1=\xF0\x9F\x9B\xA9, A, N48* 21.23', E11* 47.15', +001487.00,\r\n"},
    {"FSX", ReadFsx,
     "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<SimBase.Document Type=\"AceXML\" version=\"1,0\">\r\n"
     "<FlightPlan.FlightPlan><DepartureID>LSZH</DepartureID><DestinationID>EDDM</DestinationID>\r\n"
     "<ATCWaypoint id=\"Z\xC3\xBCrich\"><WorldPosition>N47\xC2\xB0 27' 29.00\",E8\xC2\xB0 32' 56.00\",+001416.00"
     "</WorldPosition></ATCWaypoint>\r\n"
     "<ATCWaypoint id=\"\xF0\x9F\x9B\xA9\"><WorldPosition>N48\xC2\xB0 21' 14.00\",E11\xC2\xB0 47' 9.00\",+0"
     "</WorldPosition></ATCWaypoint>\r\n"
     "</FlightPlan.FlightPlan></SimBase.Document>\r\n"},
    {"X-Plane", ReadXPlane,
     "I\n3 version\n1\n1\n1 LSZH 0 47.458 8.548\n11 Z\xC3\xBCR 0 47.5 8.6\n1 \xF0\x9F\x9B\xA9 0 48.354 11.786\n"},
    {"X-Plane 11/12", ReadXPlane11,
     "I\n1100 Version\nADEP LSZH\nADES EDDM\nNUMENR 2\n1 LSZH ADEP 1416 47.458 8.548\n"
     "11 Z\xC3\xBCR DRCT 0 47.5 8.6\n"},
};

TEST(Utf16Text, EveryReaderReadsItAsItsUtf8Twin)
{
    for (const auto& plan : kPlans) {
        const std::string twin = Outcome(plan.read, kUtf8Mark + plan.text);
        // Without this check a text that fails in both forms for the same reason would compare
        // equal and pass.
        ASSERT_NE(twin.substr(0, 6), "false:") << plan.name << ": " << twin;
        // Both byte orders must give the very same output file as the twin, not just the same
        // waypoints.
        for (bool bBigEndian : {false, true}) {
            SCOPED_TRACE(std::string(plan.name) + (bBigEndian ? ", UTF-16BE" : ", UTF-16LE"));
            EXPECT_EQ(Outcome(plan.read, Utf16(plan.text, bBigEndian)), twin);
        }
    }
}

TEST(Utf16Text, UndecodableTextFailsEveryReader)
{
    for (const auto& plan : kPlans) {
        SCOPED_TRACE(plan.name);
        // Little-endian with its mark in front, so the text's first character is at byte 2.
        const std::string bytes = Utf16(plan.text);
        std::string unpaired = bytes;
        // Bytes 8 and 9 hold the fourth character, as (8 - 2) / 2 = 3 come before it. In each of
        // the plans an ASCII character follows, so the high surrogate has no partner.
        unpaired.replace(8, 2, "\x3D\xD8");  // U+D83D, a high surrogate alone
        // One byte less leaves half a code unit at the end. The number in the reason counts the
        // mark's two bytes as well.
        EXPECT_EQ(Outcome(plan.read, bytes.substr(0, bytes.size() - 1)),
                  "false: UTF-16 text that does not decode: an odd number of bytes (" +
                      std::to_string(bytes.size() - 1) + ")");
        EXPECT_EQ(Outcome(plan.read, unpaired), "false: UTF-16 text that does not decode: an unpaired surrogate at byte 8");
    }
}

TEST(DecodeUtf16, Rows)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::string expected;  // "false: reason" when it does not decode
    };
    // Bytes that contain a NUL are given with their length, since a plain literal would end at it.
    // Offsets in the reasons count from the start of the bytes: in "low surrogate first" the mark
    // takes 0 and 1, "I" takes 2 and 3, so the surrogate is at 4. The pair D83D DEE9 is 0x10000 +
    // 0x3D * 0x400 + 0x2E9 = U+1F6E9.
    const Row rows[] = {
        {"mark alone", "\xFF\xFE", kUtf8Mark},
        {"little-endian", std::string("\xFF\xFEI\0\n\0", 6), std::string(kUtf8Mark) + "I\n"},
        {"big-endian", std::string("\xFE\xFF\0I\0\n", 6), std::string(kUtf8Mark) + "I\n"},
        {"two and three UTF-8 bytes", std::string("\xFF\xFE\xB0\0\xAC\x20", 6), std::string(kUtf8Mark) + "\xC2\xB0\xE2\x82\xAC"},
        {"surrogate pair", "\xFE\xFF\xD8\x3D\xDE\xE9", std::string(kUtf8Mark) + "\xF0\x9F\x9B\xA9"},
        {"highest code point", "\xFE\xFF\xDB\xFF\xDF\xFF", std::string(kUtf8Mark) + "\xF4\x8F\xBF\xBF"},
        {"NUL kept", std::string("\xFF\xFE\0\0", 4), std::string(kUtf8Mark) + std::string(1, '\0')},
        {"another mark inside kept", "\xFE\xFF\xFE\xFF", std::string(kUtf8Mark) + kUtf8Mark},
        {"odd number of bytes", "\xFF\xFEI", "false: UTF-16 text that does not decode: an odd number of bytes (3)"},
        {"high surrogate at the end", "\xFE\xFF\xD8\x3D", "false: UTF-16 text that does not decode: an unpaired surrogate at byte 2"},
        {"two high surrogates", "\xFE\xFF\xD8\x3D\xD8\x3D",
         "false: UTF-16 text that does not decode: an unpaired surrogate at byte 2"},
        {"low surrogate first", std::string("\xFE\xFF\0I\xDE\xE9\xD8\x3D", 8),
         "false: UTF-16 text that does not decode: an unpaired surrogate at byte 4"},
        {"no mark", std::string("I\0", 2), "false: not UTF-16 text with a byte-order mark"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string utf8;
        std::string reason;
        // The condition is evaluated before either branch, so utf8 and reason are read only after
        // the call has filled them. After a failure only the reason is compared.
        EXPECT_EQ(DecodeUtf16(row.bytes, utf8, &reason) ? utf8 : "false: " + reason, row.expected);
    }
}

}  // namespace
