#include "readers/ReadXPlanePlan.h"

#include <cmath>
#include <istream>
#include <memory>
#include <new>
#include <tuple>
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

constexpr std::size_t kHeaderLines = 4;
constexpr std::size_t kEntryFields = 5;
constexpr long kAirportEntry = 1;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// The first kEntryFields fields of text, cut at runs of spaces and tabs;
// false when it has fewer. *pnFields (when given) becomes how many it found.
// A plain loop: a search for either blank costs a call per byte.
bool EntryFields(std::string_view text, std::string_view (&fields)[kEntryFields], std::size_t* pnFields)
{
    std::size_t i = 0;
    std::size_t nFields = 0;
    for (std::string_view& field : fields) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            break;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        field = text.substr(start, i - start);
        ++nFields;
    }
    if (pnFields)
        *pnFields = nFields;
    return nFields == kEntryFields;
}

// The lines skipped for holding too few fields: the first few by number, the
// rest counted, so a plan of a million such lines costs no more.
class CShortLines {
public:
    void Add(std::size_t nLine)
    {
        if (m_lines.size() < kListed)
            m_lines.push_back(nLine);
        ++m_nCount;
    }

    // "line 8 has fewer than five fields and was skipped", "lines 7, 9 and 11
    // have ...", "lines 5, 6, ..., 14 and 3 more have ..."; empty for none.
    std::string Warning() const
    {
        if (m_nCount == 0)
            return {};
        std::string strText = m_nCount == 1 ? "line " : "lines ";
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (i > 0)
                strText += i + 1 == m_lines.size() && m_nCount == m_lines.size() ? " and " : ", ";
            strText += std::to_string(m_lines[i]);
        }
        if (m_nCount > m_lines.size())
            strText += " and " + std::to_string(m_nCount - m_lines.size()) + " more";
        return strText + (m_nCount == 1 ? " has fewer than five fields and was skipped"
                                        : " have fewer than five fields and were skipped");
    }

private:
    static constexpr std::size_t kListed = 10;
    std::vector<std::size_t> m_lines;
    std::size_t m_nCount = 0;
};

}  // namespace

bool ReadXPlanePlan(CFlightPlan& plan, std::string path, std::string* pstrReason, std::string* pstrWarning)
{
    CInputFile file;
    return file.Open(path, pstrReason) && ReadXPlanePlan(plan, file.Stream(), pstrReason, pstrWarning);
}

bool ReadXPlanePlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason, std::string* pstrWarning)
{
    if (pstrWarning)
        pstrWarning->clear();
    bool bDepartureSet = false;
    std::string strProblem;
    CShortLines shortLines;
    auto handleLine = [&](std::size_t nLine, std::string_view text) {
        std::string_view fields[kEntryFields];
        if (nLine <= kHeaderLines)
            return true;
        if (std::size_t nFields = 0; !EntryFields(text, fields, &nFields)) {
            if (nFields > 0)  // a blank line is no entry
                shortLines.Add(nLine);
            return true;
        }

        const long nType = ParseInteger(fields[0]);
        const std::string strName(fields[1]);
        // A name the FP file cannot hold fails the read rather than the file.
        if (strProblem = ControlCharacterProblem(strName); !strProblem.empty()) {
            strProblem = LineReason(nLine, "waypoint " + QuoteText(strName) + " " + strProblem);
            return false;
        }
        if (nType == kAirportEntry) {
            if (!bDepartureSet) {
                plan.m_strDeparture = strName;
                bDepartureSet = true;
            } else {
                plan.m_strDestination = strName;
            }
        }
        // A number beyond a double's range ("1e400") is no position the FP
        // file can hold; one merely out of range stays as read.
        const double dLatitude = ParseDecimal(fields[3]);
        const double dLongitude = ParseDecimal(fields[4]);
        for (const auto& [pszWhat, dValue, text] : {std::tuple("latitude", dLatitude, fields[3]),
                                                    std::tuple("longitude", dLongitude, fields[4])}) {
            if (!std::isfinite(dValue)) {
                strProblem = LineReason(nLine, "waypoint " + QuoteText(strName) + ": the " + pszWhat + " " +
                                                   QuoteText(text) + " is too large to be a number of degrees");
                return false;
            }
        }
        auto waypoint = std::make_unique<CWaypoint>();
        waypoint->SetFromDegrees(strName, dLatitude, dLongitude);
        plan.m_waypoints.push_back(std::move(waypoint));
        return true;
    };

    try {
        CInputText input;
        if (!input.Attach(stream, pstrReason))
            return false;
        if (!ForEachLineText(input, handleLine, pstrReason))
            return !strProblem.empty() && FailWithReason(pstrReason, strProblem);
        if (pstrWarning)
            *pstrWarning = shortLines.Warning();
        return true;
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge line or plan
    }
}
