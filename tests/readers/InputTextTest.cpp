// What reading a plan holds in memory: detection decodes only the head it
// looks at, and the readers hold one line at a time, refusing a line longer
// than any plan has. Inputs here are made as they are read, so that a test
// can tell how much was read without the bytes ever existing.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "Utf16Text.h"
#include "model/FlightPlan.h"
#include "readers/DetectInputKind.h"
#include "readers/InputFile.h"
#include "readers/InputText.h"
#include "readers/ReadFs9Plan.h"
#include "readers/ReadFsxPlan.h"
#include "readers/ReadXPlane11Plan.h"
#include "readers/ReadXPlanePlan.h"

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A stream of head, then filler repeated up to nSize bytes in all, made a
// block at a time; Produced() tells how many bytes were asked for.
class CMadeStream : public std::streambuf {
public:
    CMadeStream(std::string head, std::string filler, std::size_t nSize)
        : m_head(std::move(head)), m_filler(std::move(filler)), m_nSize(nSize)
    {
    }

    std::size_t Produced() const { return m_nProduced; }

protected:
    int_type underflow() override
    {
        if (m_nProduced >= m_nSize)
            return traits_type::eof();
        m_block.clear();
        while (m_block.size() < 65536 && m_nProduced + m_block.size() < m_nSize) {
            const std::size_t nAt = m_nProduced + m_block.size();
            m_block += nAt < m_head.size() ? m_head[nAt] : m_filler[(nAt - m_head.size()) % m_filler.size()];
        }
        m_nProduced += m_block.size();
        setg(m_block.data(), m_block.data(), m_block.data() + m_block.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_head;
    std::string m_filler;
    std::size_t m_nSize;
    std::size_t m_nProduced = 0;
    std::string m_block;
};

using StreamReader = std::function<bool(CFlightPlan&, std::istream&, std::string*)>;

// A made stream that raises a flag once it has made nStopAt bytes, as
// another thread would while the read goes on.
class CStoppingStream : public CMadeStream {
public:
    CStoppingStream(std::string head, std::string filler, std::size_t nSize, std::size_t nStopAt)
        : CMadeStream(std::move(head), std::move(filler), nSize), m_nStopAt(nStopAt)
    {
    }

    std::atomic<bool> m_bStop{false};

protected:
    int_type underflow() override
    {
        if (Produced() >= m_nStopAt)
            m_bStop = true;
        return CMadeStream::underflow();
    }

private:
    std::size_t m_nStopAt;
};

TEST(InputText, ReadersRefuseALineOverOneMiBAndReadNoFurther)
{
    const StreamReader fs9 = [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
        return ReadFs9Plan(plan, stream, pstrReason);
    };
    const StreamReader xplane = [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
        return ReadXPlanePlan(plan, stream, pstrReason);
    };
    const StreamReader xplane11 = [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
        return ReadXPlane11Plan(plan, stream, pstrReason);
    };
    const struct {
        const char* name;
        StreamReader read;
        std::string head;
        std::string filler;
        std::string reason;
    } rows[] = {
        {"X-Plane 11/12 header, then one 256 MiB line", xplane11, "I\n1100 Version\n", "x",
         "line 3 is over 1 MiB long; no plan has lines that long"},
        {"a CYCLE line of fields without end", xplane11, "I\n1100 Version\nCYCLE", " 1",
         "line 3 is over 1 MiB long; no plan has lines that long"},
        {"NUL bytes without end", xplane11, "I\n1100 Version\n", std::string(1, '\0'),
         "line 3 is over 1 MiB long; no plan has lines that long"},
        {"version 3, after an entry", xplane, "I\n3 version\n1\n5\n1 KSEA 0 1 2\n", "3 SEA 0 1 2 ",
         "line 6 is over 1 MiB long; no plan has lines that long"},
        {"FS9", fs9, "[flightplan]\r\n", "title=x",
         "line 2 is over 1 MiB long; no plan has lines that long"},
        {"FS9 in UTF-16", fs9, Utf16("[flightplan]\r\n"), Utf16("x", false, false),
         "line 2 is over 1 MiB long; no plan has lines that long"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CMadeStream made(row.head, row.filler, 256 * kMiB);
        std::istream stream(&made);
        CFlightPlan plan;
        std::string reason;
        EXPECT_FALSE(row.read(plan, stream, &reason));
        EXPECT_EQ(reason, row.reason);
        EXPECT_LT(made.Produced(), 4 * kMiB);
    }
}

// The FSX reader takes the whole document, but no more of a stream that does
// not tell its size than the largest plan it reads.
TEST(InputText, FsxReaderStopsAtItsLimit)
{
    CMadeStream made("<?xml version=\"1.0\"?>\n<SimBase.Document>\n<!--", "x\n", 256 * kMiB);
    std::istream stream(&made);
    CFlightPlan plan;
    std::string reason;
    EXPECT_FALSE(ReadFsxPlan(plan, stream, &reason));
    EXPECT_EQ(reason, "the file is over 64 MiB long; no plan is that long");
    EXPECT_LE(made.Produced(), kMaxFsxBytes + 2 * 65536);
}

// A read through a stop flag ends within a block of where the flag was
// raised, with a read error, whichever reader reads.
TEST(InputText, ReadersStopWhenTheFlagIsRaised)
{
    const struct {
        const char* name;
        StreamReader read;
        std::string head;
        std::string filler;
    } rows[] = {
        {"FS9", [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
             return ReadFs9Plan(plan, stream, pstrReason);
         }, "[flightplan]\r\n", "title=x\r\n"},
        {"FS9 in UTF-16", [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
             return ReadFs9Plan(plan, stream, pstrReason);
         }, Utf16("[flightplan]\r\n"), Utf16("title=x\r\n", false, false)},
        {"FSX", [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
             return ReadFsxPlan(plan, stream, pstrReason);
         }, "<?xml version=\"1.0\"?>\n<SimBase.Document>\n", "<!-- x -->\n"},
        {"X-Plane", [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
             return ReadXPlanePlan(plan, stream, pstrReason);
         }, "I\n3 version\n1\n5\n", "11 SEA 0 1 2\n"},
        {"X-Plane 11/12", [](CFlightPlan& plan, std::istream& stream, std::string* pstrReason) {
             return ReadXPlane11Plan(plan, stream, pstrReason);
         }, "I\n1100 Version\nCYCLE 2312\n", "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CStoppingStream made(row.head, row.filler, 256 * kMiB, kMiB);
        std::istream source(&made);
        CStoppableInput stoppable(source, made.m_bStop);
        CFlightPlan plan;
        std::string reason;
        EXPECT_FALSE(row.read(plan, stoppable.Stream(), &reason));
        EXPECT_EQ(reason.rfind("read error", 0), 0u) << reason;
        EXPECT_LT(made.Produced(), kMiB + 3 * 65536);
    }
}

// A flag raised before the read stops it before its first block, and one
// never raised changes nothing: the stream keeps its place and its size.
TEST(InputText, StoppableInputIsTheStreamItReads)
{
    std::istringstream source("[flightplan]\r\ndeparture_id=KSEA, N47* 26.99', W122* 18.71', +000433.00\r\n");
    std::atomic<bool> bStop{false};
    CStoppableInput stoppable(source, bStop);
    EXPECT_GT(stoppable.Stream().rdbuf()->in_avail(), 0);
    std::string line;
    ASSERT_TRUE(std::getline(stoppable.Stream(), line));
    EXPECT_EQ(line, "[flightplan]\r");
    EXPECT_EQ(stoppable.Stream().tellg(), 14);
    ASSERT_TRUE(stoppable.Stream().seekg(0));
    CFlightPlan plan;
    EXPECT_TRUE(ReadFs9Plan(plan, stoppable.Stream()));
    EXPECT_EQ(plan.m_strDeparture, "KSEA");

    std::istringstream again("[flightplan]\r\n");
    std::atomic<bool> bStopped{true};
    CStoppableInput stopped(again, bStopped);
    std::string reason;
    EXPECT_FALSE(ReadFs9Plan(plan, stopped.Stream(), &reason));
    EXPECT_EQ(reason.rfind("read error", 0), 0u) << reason;
}

// Detection looks at a bounded head: blank lines without end after an XML
// declaration are no plan, found so after the first MiB.
TEST(InputText, DetectionReadsABoundedHead)
{
    const struct {
        const char* name;
        std::string head;
        std::string filler;
    } rows[] = {
        {"LF", "<?xml version=\"1.0\"?>\n", "\n"},
        {"CR LF", "<?xml version=\"1.0\"?>\r\n", "\r\n"},
        {"UTF-16", Utf16("<?xml version=\"1.0\"?>\r\n"), Utf16("\r\n", false, false)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CMadeStream made(row.head, row.filler, std::size_t(2) << 30);
        std::istream stream(&made);
        EXPECT_EQ(DetectInputKind(stream), INPUT_INVALID);
        EXPECT_LT(made.Produced(), 3 * kMiB);
    }
    // A root element after blank lines within the head is found.
    CMadeStream near("<?xml version=\"1.0\"?>\n" + std::string(1000, '\n') + "<SimBase.Document>\n", "\n", 4 * kMiB);
    std::istream stream(&near);
    EXPECT_EQ(DetectInputKind(stream), INPUT_FSX);
}

// A 256 MiB UTF-16 file is detected from its head; the rest is neither read
// nor decoded.
TEST(InputText, DetectionDecodesOnlyTheHead)
{
    const struct {
        const char* name;
        std::string head;
        InputKind expected;
    } rows[] = {
        {"FS9", Utf16("[flightplan]\r\ntitle=x\r\n"), INPUT_FS9},
        {"FSX", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<SimBase.Document>\r\n"), INPUT_FSX},
        {"X-Plane, refused as UTF-16", Utf16("I\r\n1100 Version\r\n"), INPUT_INVALID},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CMadeStream made(row.head, Utf16("waypoint.0=x\r\n", false, false), 256 * kMiB);
        std::istream stream(&made);
        EXPECT_EQ(DetectInputKind(stream), row.expected);
        EXPECT_LT(made.Produced(), kMiB);
    }
}

// UTF-16 that stops decoding past the head: detection cannot see it, the
// reader refuses the file where it does.
TEST(InputText, Utf16FaultPastTheHead)
{
    std::string bytes = Utf16("[flightplan]\r\n");
    for (int i = 0; i < 40000; ++i)
        bytes += Utf16("title=x\r\n", false, false);
    const std::size_t nOffset = bytes.size();
    bytes += std::string("\x00\xDC", 2) + Utf16("departure_id=A\r\n", false, false);

    CMadeStream made(bytes, "\n", bytes.size());
    std::istream stream(&made);
    EXPECT_EQ(DetectInputKind(stream), INPUT_FS9);
    EXPECT_LT(made.Produced(), kMiB);

    std::istringstream whole(bytes);
    CFlightPlan plan;
    std::string reason;
    EXPECT_FALSE(ReadFs9Plan(plan, whole, &reason));
    EXPECT_EQ(reason, "UTF-16 text that does not decode: an unpaired surrogate at byte " + std::to_string(nOffset));
    EXPECT_EQ(plan.m_strDeparture, "");
}

// An opened file can be read again from any position: from the start after
// detection looked at its head, and from places outside the block held.
TEST(InputFilePosition, ReadsAgainFromAnyPosition)
{
    CTempDir dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i)
        bytes += std::to_string(i) + "\n";
    WriteFileBytes(dir.Path("numbers"), bytes);
    CInputFile file;
    ASSERT_TRUE(file.Open(dir.Path("numbers")));
    std::istream& stream = file.Stream();
    auto readFrom = [&](std::streamoff nPosition, std::size_t nBytes) {
        stream.clear();
        EXPECT_TRUE(stream.seekg(nPosition));
        std::string text(nBytes, '\0');
        stream.read(text.data(), static_cast<std::streamsize>(nBytes));
        text.resize(static_cast<std::size_t>(stream.gcount()));
        return text;
    };
    EXPECT_EQ(DetectInputKind(stream), INPUT_INVALID);
    EXPECT_EQ(readFrom(0, 10), bytes.substr(0, 10));
    EXPECT_EQ(readFrom(0, bytes.size() + 1), bytes);  // to the end and past it
    EXPECT_EQ(readFrom(0, 10), bytes.substr(0, 10));
    EXPECT_EQ(readFrom(200001, 100), bytes.substr(200001, 100));
    EXPECT_EQ(readFrom(70000, 100), bytes.substr(70000, 100));
    EXPECT_EQ(stream.tellg(), std::streampos(70100));
    EXPECT_EQ(readFrom(5, 3), bytes.substr(5, 3));
}

}  // namespace
