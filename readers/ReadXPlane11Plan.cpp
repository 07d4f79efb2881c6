#include "readers/ReadXPlane11Plan.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <array>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/FlightPlan.h"
#include "model/NumberText.h"
#include "model/TextFields.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/InputFile.h"
#include "readers/InputText.h"
#include "readers/Reason.h"
#include "text/QuoteText.h"

namespace {

constexpr std::size_t kHeaderLines = 2;
constexpr std::size_t kEntryFields = 6;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r';
}

// The fields of a line, cut at runs of spaces, tabs and CRs. A plain loop: a
// search for any of the three costs a call per byte.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            return fields;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        fields.push_back(line.substr(start, i - start));
    }
}

bool AllDigits(std::string_view text)
{
    // Empty text is no number. This is what makes a NUMENR without a value fail, as ReadKeyword
    // passes an empty view for it.
    if (text.empty())
        return false;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
    }
    return true;
}

// "entry 3 ("KOLM")", the start of a reason about one entry.
std::string EntryText(std::size_t nEntry, std::string_view ident)
{
    return "entry " + std::to_string(nEntry) + " (" + QuoteText(ident) + ")";
}

// Reads one plan line by line; each call that returns false leaves the
// reason (without the line number) in m_strReason.
class CXPlane11Reader {
public:
    explicit CXPlane11Reader(CFlightPlan& plan) : m_plan(plan) {}

    bool ReadLine(std::size_t nLine, std::string_view line)
    {
        // Tested ahead of the header skip, so a NUL in the first two lines fails the read too.
        if (line.find('\0') != std::string_view::npos)
            return Fail("a NUL byte");
        if (nLine <= kHeaderLines)
            return true;
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.empty())
            return true;
        // NUMENR flips this for the rest of the file: each later line with text is taken as an
        // entry, and keywords are no longer recognized.
        if (!m_nNumenrLine)
            return ReadKeyword(nLine, fields);
        return ReadEntry(fields);
    }

    // After the last line (nLastLine, 0 for an empty file): the checks that
    // need the whole file, and the airports taken from the entries. A count
    // left too high by a planning tool or a hand edit is only warned about
    // when the entries present end at the destination.
    bool Finish(std::size_t nLastLine)
    {
        if (!m_nNumenrLine)
            return Fail("no NUMENR line, so the file holds no route");
        if (m_nEntries < m_nExpectedEntries) {
            if (!m_bLastEntryIsDestination)
                return Fail(LineReason(nLastLine, "the file ends after " + std::to_string(m_nEntries) + " of the " +
                                                      NumenrText() + "; it may be cut short"));
            m_strWarning = "NUMENR announces " + ExpectedText() +
                           " entries, the route ends at the destination after " + std::to_string(m_nEntries);
        }
        TellProcedures();
        if (m_plan.m_strDeparture.empty() && m_departureEntry)
            m_plan.m_strDeparture = *m_departureEntry;
        if (m_plan.m_strDestination.empty() && m_destinationEntry)
            m_plan.m_strDestination = *m_destinationEntry;
        return true;
    }

    const std::string& Reason() const { return m_strReason; }
    const std::string& Warning() const { return m_strWarning; }

private:
    // Returns false so that a caller can store the reason and give up in one statement.
    bool Fail(std::string strReason)
    {
        m_strReason = std::move(strReason);
        return false;
    }

    std::string NumenrText() const
    {
        return ExpectedText() + " entries that NUMENR on line " + std::to_string(*m_nNumenrLine) + " announces";
    }

    // The count as the file writes it, without leading zeros: also a count
    // too large for any number the reader keeps.
    std::string ExpectedText() const
    {
        return m_strExpectedEntries.empty() ? std::to_string(m_nExpectedEntries) : m_strExpectedEntries;
    }

    bool ReadKeyword(std::size_t nLine, const std::vector<std::string_view>& fields)
    {
        const std::string_view keyword = fields[0];
        const std::string_view value = fields.size() > 1 ? fields[1] : std::string_view();
        if (keyword == "NUMENR") {
            if (!AllDigits(value))
                return Fail("NUMENR " + QuoteText(value) + " is not a number of entries");
            // A count beyond any file: the file is then short of entries.
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), m_nExpectedEntries);
            if (ec != std::errc()) {
                m_nExpectedEntries = std::numeric_limits<std::uint64_t>::max();
                m_strExpectedEntries = value.substr(value.find_first_not_of('0'));
            }
            m_nNumenrLine = nLine;
        } else if (AllDigits(keyword)) {
            return Fail("a route entry before the NUMENR line");
        } else if (keyword == "ADEP" || keyword == "DEP" || keyword == "ADES" || keyword == "DES") {
            if (const std::string strProblem = ControlCharacterProblem(value); !strProblem.empty())
                return Fail(std::string(keyword) + " " + QuoteText(value) + " " + strProblem);
            (keyword == "ADEP" || keyword == "DEP" ? m_plan.m_strDeparture : m_plan.m_strDestination) = value;
        } else if (const auto procedure = kProcedureKeywords.find(keyword); procedure != kProcedureKeywords.end()) {
            // Kept to be told: the FP file holds none of them.
            std::string strValue = EscapeText(value, 40);
            if ((keyword == "DEPRWY" || keyword == "DESRWY") && strValue.starts_with("RW"))
                strValue.erase(0, 2);
            m_procedures[procedure->second] = std::move(strValue);
        }
        return true;  // CYCLE and keywords to come are not used
    }

    // What the plan names of its procedures and runways, in the words the
    // other readers use: "the departure SEA1 with the transition ALPSE from
    // runway 16L", "the arrival OLM3", "the approach I10R with the transition
    // BTG to runway 10R".
    void TellProcedures()
    {
        const auto named = [this](Procedure nWhich) -> const std::string& { return m_procedures[nWhich]; };
        const auto transition = [&](Procedure nWhich) {
            return named(nWhich).empty() ? std::string() : " with the transition " + named(nWhich);
        };
        if (!named(SID).empty())
            m_plan.m_leftOut.push_back("the departure " + named(SID) + transition(SIDTRANS) +
                                       (named(DEPRWY).empty() ? "" : " from runway " + named(DEPRWY)));
        else if (!named(DEPRWY).empty())
            m_plan.m_leftOut.push_back("the departure runway " + named(DEPRWY));
        if (!named(STAR).empty())
            m_plan.m_leftOut.push_back("the arrival " + named(STAR) + transition(STARTRANS));
        if (!named(APP).empty())
            m_plan.m_leftOut.push_back("the approach " + named(APP) + transition(APPTRANS) +
                                       (named(DESRWY).empty() ? "" : " to runway " + named(DESRWY)));
        else if (!named(DESRWY).empty())
            m_plan.m_leftOut.push_back("the destination runway " + named(DESRWY));
    }

    enum Procedure { DEPRWY, SID, SIDTRANS, STAR, STARTRANS, APP, APPTRANS, DESRWY, PROCEDURES };
    static inline const std::map<std::string_view, Procedure> kProcedureKeywords = {
        {"DEPRWY", DEPRWY}, {"SID", SID}, {"SIDTRANS", SIDTRANS}, {"STAR", STAR},
        {"STARTRANS", STARTRANS}, {"APP", APP}, {"APPTRANS", APPTRANS}, {"DESRWY", DESRWY},
    };
    std::array<std::string, PROCEDURES> m_procedures;  // as the plan names them, escaped

    bool ReadEntry(const std::vector<std::string_view>& fields)
    {
        // Comparing before the increment keeps m_nEntries from ever passing the announced count.
        if (m_nEntries == m_nExpectedEntries)
            return Fail("more lines than the " + NumenrText());
        const std::size_t nEntry = static_cast<std::size_t>(++m_nEntries);
        // Has to come before fields[4] and fields[5] are used. ReadLine has ruled out an empty
        // list, but a lone field leaves no identifier to quote, so the reason then gives just the
        // entry's number.
        if (fields.size() < kEntryFields)
            return Fail((fields.size() > 1 ? EntryText(nEntry, fields[1]) : "entry " + std::to_string(nEntry)) + " has " + std::to_string(fields.size()) +
                        (fields.size() == 1 ? " field" : " fields") +
                        "; an entry needs 6: TYPE IDENT VIA ALTITUDE LATITUDE LONGITUDE");
        const std::string_view type = fields[0];
        const std::string_view ident = fields[1];
        const std::string_view via = fields[2];
        if (!AllDigits(type))
            return Fail(EntryText(nEntry, ident) + ": the type " + QuoteText(type) + " is not all digits");
        double dLatitude = 0.0;
        double dLongitude = 0.0;
        if (!ReadCoordinate(nEntry, ident, "latitude", fields[4], 90.0, dLatitude) ||
            !ReadCoordinate(nEntry, ident, "longitude", fields[5], 180.0, dLongitude))
            return false;
        if (const std::string strProblem = ControlCharacterProblem(ident); !strProblem.empty())
            return Fail(EntryText(nEntry, ident) + ": the identifier " + strProblem);

        if ((via == "ADEP" || via == "DEP") && !m_departureEntry)
            m_departureEntry = std::string(ident);
        // Set anew by each entry, so a further leg after the destination clears it again, while
        // m_destinationEntry keeps the identifier.
        m_bLastEntryIsDestination = via == "ADES" || via == "DES";
        if (m_bLastEntryIsDestination)
            m_destinationEntry = std::string(ident);
        // Built last, so that an entry failing one of the checks above adds no waypoint.
        auto waypoint = std::make_unique<CWaypoint>();
        waypoint->SetFromDegrees(std::string(ident), dLatitude, dLongitude);
        m_plan.m_waypoints.push_back(std::move(waypoint));
        return true;
    }

    bool ReadCoordinate(std::size_t nEntry, std::string_view ident, const char* pszWhat, std::string_view text,
                        double dLimit, double& dValue)
    {
        if (!IsPlainDecimal(text))
            return Fail(EntryText(nEntry, ident) + ": the " + pszWhat + " " + QuoteText(text) +
                        " is not a decimal number");
        dValue = ParseDecimal(text);
        // Both limits themselves are in range. The negated form also turns away a NaN, for which
        // both comparisons are false.
        if (!(dValue >= -dLimit && dValue <= dLimit)) {
            // The cast makes the reason say 90 rather than 90.000000.
            const std::string limit = std::to_string(static_cast<int>(dLimit));
            return Fail(EntryText(nEntry, ident) + ": the " + pszWhat + " " + QuoteText(text) + " is outside -" +
                        limit + " to " + limit);
        }
        return true;
    }

    CFlightPlan& m_plan;
    std::optional<std::size_t> m_nNumenrLine;  // set once NUMENR is read
    std::uint64_t m_nExpectedEntries = 0;
    std::string m_strExpectedEntries;  // the count's digits when it is too large for m_nExpectedEntries
    std::uint64_t m_nEntries = 0;
    std::optional<std::string> m_departureEntry;    // first entry with VIA ADEP or DEP
    std::optional<std::string> m_destinationEntry;  // last entry with VIA ADES or DES
    bool m_bLastEntryIsDestination = false;
    std::string m_strReason;
    std::string m_strWarning;
};

}  // namespace

bool ReadXPlane11Plan(CFlightPlan& plan, std::string path, std::string* pstrReason, std::string* pstrWarning)
{
    CInputFile file;
    // A failed Open ends the expression before the stream is touched. The local file object stays
    // alive until the inner read has returned.
    return file.Open(path, pstrReason) && ReadXPlane11Plan(plan, file.Stream(), pstrReason, pstrWarning);
}

bool ReadXPlane11Plan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason, std::string* pstrWarning)
{
    try {
        CInputText input;
        if (!input.Attach(stream, pstrReason))
            return false;
        CXPlane11Reader reader(plan);
        for (std::string_view line; input.ReadLine(line);) {
            if (!reader.ReadLine(input.LineNumber(), line))
                return FailWithReason(pstrReason, LineReason(input.LineNumber(), reader.Reason()));
        }
        if (const std::string strFault = input.Fault(); !strFault.empty())
            return FailWithReason(pstrReason, strFault);
        if (!reader.Finish(input.LineNumber()))
            return FailWithReason(pstrReason, reader.Reason());
        if (pstrWarning)
            *pstrWarning = reader.Warning();
        return true;
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge plan
    }
}
