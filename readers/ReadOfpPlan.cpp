/*
 * Turns the bytes of a flight file, XML or JSON, into the airports and waypoints of a CFlightPlan.
 * The public functions pass ReadOfpText to a shared reading helper, with the plan as its context
 * pointer, and ReadOfpText picks the form by the first significant character. Both parsers only
 * fill a COfpText; MakePlan then applies the same checks to either form and writes to the plan
 * only once every point has converted. On the JSON side the iterator and the event handler share
 * one line-end counter, owned by ReadJsonText, which gives each point its line for error reasons.
 */
#include "readers/ReadOfpPlan.h"

#include <tinyxml.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/FlightPlan.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/PlannerText.h"
#include "readers/Reason.h"
#include "readers/Utf16Text.h"
#include "text/QuoteText.h"

namespace {

// One point as the flight file gives it, before its coordinates are read.
struct COfpPoint {
    std::string strIdent;
    std::string strType;
    // Empty when the member is absent, which gets a reason of its own ("no pos_lat"); a member
    // present without text is an empty string and goes to the number check.
    std::optional<std::string> latitude;
    std::optional<std::string> longitude;
    std::size_t nLine = 0;
};

// What either parser collects. The optionals and bNavlog tell a missing part from an empty one: a
// navlog without fixes is accepted and gives a route of just origin and destination.
struct COfpText {
    std::optional<COfpPoint> origin;
    std::optional<COfpPoint> destination;
    bool bNavlog = false;
    std::vector<COfpPoint> fixes;
};

// The climb's top and the descent's start, which the planner lists among the fixes.
bool IsPseudoFix(const COfpPoint& fix)
{
    // Both type and ident must match, so a fix named TOD with another type stays in the route.
    return fix.strType == "ltlg" && (fix.strIdent == "TOC" || fix.strIdent == "TOD");
}

// Checks one point and converts it. The first problem found ends the work with a reason that
// starts with where; waypoint is assigned only on success.
bool MakeWaypoint(const COfpPoint& point, const std::string& where, std::unique_ptr<CWaypoint>& waypoint,
                  std::string* pstrReason)
{
    if (const std::string strProblem = ControlCharacterProblem(point.strIdent); !strProblem.empty())
        return FailWithReason(pstrReason, where + ": the ident " + strProblem);
    if (!point.latitude)
        return FailWithReason(pstrReason, where + ": no pos_lat");
    if (!point.longitude)
        return FailWithReason(pstrReason, where + ": no pos_long");
    double dLatitude = 0;
    double dLongitude = 0;
    std::string strProblem;
    // The || stops at the first coordinate that fails, so strProblem describes that one.
    if (!ReadDecimalDegrees(*point.latitude, "latitude", 90, dLatitude, strProblem) ||
        !ReadDecimalDegrees(*point.longitude, "longitude", 180, dLongitude, strProblem))
        return FailWithReason(pstrReason, where + ": " + strProblem);
    waypoint = std::make_unique<CWaypoint>();
    waypoint->SetFromDegrees(point.strIdent, dLatitude, dLongitude);
    waypoint->m_key = {point.strIdent, point.strType, "", ""};
    return true;
}

// The plan from what was read of either form.
bool MakePlan(CFlightPlan& plan, const COfpText& text, std::string* pstrReason)
{
    // Missing parts are told before any point is looked at, in this fixed order.
    if (!text.origin)
        return FailWithReason(pstrReason, "no origin in the flight file");
    if (!text.destination)
        return FailWithReason(pstrReason, "no destination in the flight file");
    if (!text.bNavlog)
        return FailWithReason(pstrReason, "no navlog in the flight file");
    // Built apart from the plan, so a bad fix late in the list leaves the plan as it was.
    std::vector<std::unique_ptr<CWaypoint>> waypoints;
    // Counts every fix, the skipped ones too, so the number in a reason is the position in the
    // file: with SEA, TOC, OLM, a bad OLM is fix 3.
    std::size_t nIndex = 1;
    for (const COfpPoint& fix : text.fixes) {
        if (!IsPseudoFix(fix)) {
            std::unique_ptr<CWaypoint> waypoint;
            if (!MakeWaypoint(fix, PlannerWaypointText(fix.nLine, "fix", nIndex, fix.strIdent), waypoint,
                              pstrReason))
                return false;
            waypoints.push_back(std::move(waypoint));
        }
        ++nIndex;
    }
    std::unique_ptr<CWaypoint> origin;
    std::unique_ptr<CWaypoint> destination;
    // The airports are converted after the fixes, so a file with a bad fix and a bad origin
    // reports the fix.
    const auto airport = [&](const COfpPoint& point, const char* pszWhat, std::unique_ptr<CWaypoint>& waypoint) {
        return MakeWaypoint(point, LineReason(point.nLine, std::string(pszWhat) + " (" + QuoteText(point.strIdent) + ")"),
                            waypoint, pstrReason);
    };
    if (!airport(*text.origin, "origin", origin) || !airport(*text.destination, "destination", destination))
        return false;
    // The names are copied here, while origin and destination still own their waypoints; the moves
    // below leave those pointers null.
    plan.m_strDeparture = origin->m_strName;
    plan.m_strDestination = destination->m_strName;
    // Compared by name alone; on a match the navlog's own waypoint is kept and the origin's is
    // dropped. KSEA to KPDX with the fixes SEA, KPDX becomes KSEA, SEA, KPDX.
    if (waypoints.empty() || waypoints.front()->m_strName != origin->m_strName)
        plan.m_waypoints.push_back(std::move(origin));
    // Must be settled before the loop, which moves the waypoints out and leaves null pointers
    // behind for back() to find.
    const bool bEndsThere = !waypoints.empty() && waypoints.back()->m_strName == destination->m_strName;
    for (auto& waypoint : waypoints)
        plan.m_waypoints.push_back(std::move(waypoint));
    if (!bEndsThere)
        plan.m_waypoints.push_back(std::move(destination));
    return true;
}

// ---- XML: <OFP><origin>...</origin><navlog><fix>...</fix></navlog></OFP>

COfpPoint ReadXmlPoint(const TiXmlElement* element, const char* identName)
{
    // element must not be null. identName differs by caller: airports carry icao_code, fixes carry
    // ident.
    COfpPoint point;
    point.strIdent = ChildElementText(element, identName);
    point.strType = ChildElementText(element, "type");
    if (const TiXmlElement* latitude = element->FirstChildElement("pos_lat"))
        point.latitude = ElementText(latitude);
    if (const TiXmlElement* longitude = element->FirstChildElement("pos_long"))
        point.longitude = ElementText(longitude);
    point.nLine = ElementLine(element);
    return point;
}

bool ReadXmlText(CFlightPlan& plan, std::string bytes, std::string* pstrReason)
{
    // Owns the elements the pointers below refer to, so it has to outlive them.
    TiXmlDocument document;
    if (!ParseXmlBytes(std::move(bytes), document, pstrReason))
        return false;
    // FirstChildElement looks at direct children only, here and below, so an origin nested deeper
    // is not taken for the route's; of repeated ones the first counts.
    const TiXmlElement* root = document.FirstChildElement("OFP");
    if (!root)
        return FailWithReason(pstrReason, "no OFP element");
    COfpText text;
    if (const TiXmlElement* origin = root->FirstChildElement("origin"))
        text.origin = ReadXmlPoint(origin, "icao_code");
    if (const TiXmlElement* destination = root->FirstChildElement("destination"))
        text.destination = ReadXmlPoint(destination, "icao_code");
    if (const TiXmlElement* navlog = root->FirstChildElement("navlog")) {
        text.bNavlog = true;
        for (const TiXmlElement* fix = navlog->FirstChildElement("fix"); fix; fix = fix->NextSiblingElement("fix"))
            text.fixes.push_back(ReadXmlPoint(fix, "ident"));
    }
    return MakePlan(plan, text, pstrReason);
}

// ---- JSON: {"origin": {...}, "destination": {...}, "navlog": {"fix": [...]}}

// Steps over the text a character at a time, counting the line ends it
// passes, so that an event knows the line the parser is on.
class CCountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Copies share the counter through the pointer, so line ends are counted whichever copy the
    // parser advances. Each character must be passed just once, or its line end would count twice.
    CCountingIterator(const char* p, std::size_t* pnLineEnds) : m_p(p), m_pnLineEnds(pnLineEnds) {}
    reference operator*() const { return *m_p; }
    CCountingIterator& operator++()
    {
        // Counted on leaving the LF, not on reading it, so the LF itself still belongs to the line
        // it ends.
        if (*m_p == '\n')
            ++*m_pnLineEnds;
        ++m_p;
        return *this;
    }
    CCountingIterator operator++(int)
    {
        CCountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CCountingIterator& other) const { return m_p == other.m_p; }
    bool operator!=(const CCountingIterator& other) const { return m_p != other.m_p; }

private:
    const char* m_p;
    std::size_t* m_pnLineEnds;
};

// Takes only the members read; everything else goes by without being kept.
class COfpSax : public nlohmann::json_sax<nlohmann::json> {
public:
    // Keeps a reference, so the counter must outlive this object and be the one the iterators
    // advance.
    explicit COfpSax(const std::size_t& nLineEnds) : m_nLineEnds(nLineEnds) {}

    COfpText m_text;
    // Stays empty unless parse_error is called.
    std::string m_strError;

    // For a member that is read, null, true or false is stored as empty text: the member then
    // counts as present, not missing.
    bool null() override { return Scalar(std::nullopt); }
    bool boolean(bool) override { return Scalar(std::nullopt); }
    // Numbers go back to text so that 47 and "47" pass through the same coordinate check later.
    bool number_integer(number_integer_t value) override { return Scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Scalar(std::to_string(value)); }
    // Takes the number as the file spells it, so no digits change on a trip through a double.
    bool number_float(number_float_t, const string_t& text) override { return Scalar(text); }
    bool string(string_t& text) override { return Scalar(text); }
    bool binary(binary_t&) override { return Scalar(std::nullopt); }

    bool start_object(std::size_t) override
    {
        // Asked before the new frame is pushed, because PlaceOfValue looks at the enclosing
        // container.
        Place place = PlaceOfValue();
        if (place == PLACE_FIXES)
            place = PLACE_FIX_OBJECT;  // {"navlog": {"fix": {...}}}: a single fix
        if (place == PLACE_FIX_OBJECT) {
            m_text.fixes.emplace_back();
            m_text.fixes.back().nLine = Line();
            // A pointer into the vector is valid only until the vector grows. It holds here
            // because objects inside a fix get PLACE_OTHER, so no fix is added before this one
            // closes.
            m_pPoint = &m_text.fixes.back();
        } else if (place == PLACE_ORIGIN || place == PLACE_DESTINATION) {
            std::optional<COfpPoint>& point = place == PLACE_ORIGIN ? m_text.origin : m_text.destination;
            // A repeated origin or destination replaces the earlier one and starts blank.
            point.emplace();
            point->nLine = Line();
            m_pPoint = &*point;
        } else if (place == PLACE_NAVLOG) {
            m_text.bNavlog = true;
        }
        m_frames.push_back({false, {}, place});
        return true;
    }
    bool end_object() override
    {
        // Only the point's own object clears the pointer. A nested object closes as PLACE_OTHER,
        // so members that follow it still reach the point.
        if (IsPointPlace(m_frames.back().place))
            m_pPoint = nullptr;
        m_frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        const Place place = PlaceOfValue();
        // The form "navlog": [...] has no "fix" member; its elements are the fixes themselves.
        if (place == PLACE_NAVLOG)
            m_text.bNavlog = true;
        m_frames.push_back({true, {}, place});
        return true;
    }
    bool end_array() override
    {
        m_frames.pop_back();
        return true;
    }
    bool key(string_t& name) override
    {
        // Kept until the next key, for PlaceOfValue and Scalar to look up when the value arrives.
        m_frames.back().strKey = name;
        return true;
    }
    bool parse_error(std::size_t nByte, const std::string&, const nlohmann::detail::exception&) override
    {
        m_strError = LineReason(Line(), "not well-formed JSON (at byte " + std::to_string(nByte) + ")");
        // Returning false ends the parse, and sax_parse then returns false too.
        return false;
    }

private:
    enum Place {
        PLACE_OTHER,
        PLACE_TOP,          // the outermost object
        PLACE_ORIGIN,       // {"origin": {...}}
        PLACE_DESTINATION,  // {"destination": {...}}
        PLACE_NAVLOG,       // {"navlog": {...}} or {"navlog": [...]}
        PLACE_FIXES,        // {"navlog": {"fix": [...]}}
        PLACE_FIX_OBJECT,   // one fix: in the list, or {"navlog": {"fix": {...}}}
    };
    // One open object or array, with its own place, not that of the value inside it. The innermost
    // is last in m_frames.
    struct Frame {
        bool bArray;
        std::string strKey;  // the member being read, in an object
        Place place;
    };

    static bool IsPointPlace(Place place)
    {
        return place == PLACE_ORIGIN || place == PLACE_DESTINATION || place == PLACE_FIX_OBJECT;
    }

    std::size_t Line() const { return m_nLineEnds + 1; }

    // Where a value that starts now stands.
    Place PlaceOfValue() const
    {
        if (m_frames.empty())
            return PLACE_TOP;
        const Frame& frame = m_frames.back();
        // For {"navlog": {"fix": [{...}]}} the steps are PLACE_TOP, PLACE_NAVLOG, PLACE_FIXES,
        // PLACE_FIX_OBJECT. Whatever lies inside a point or an unread member falls to the default,
        // so an "origin" deeper down is not mistaken for the real one.
        switch (frame.place) {
        case PLACE_TOP:
            if (frame.strKey == "origin")
                return PLACE_ORIGIN;
            if (frame.strKey == "destination")
                return PLACE_DESTINATION;
            if (frame.strKey == "navlog")
                return PLACE_NAVLOG;
            return PLACE_OTHER;
        case PLACE_NAVLOG:
            if (frame.bArray)
                return PLACE_FIX_OBJECT;
            return frame.strKey == "fix" ? PLACE_FIXES : PLACE_OTHER;
        case PLACE_FIXES: return PLACE_FIX_OBJECT;
        default: return PLACE_OTHER;
        }
    }

    // A number, a string, or a value that is neither (nullopt).
    bool Scalar(std::optional<std::string> text)
    {
        // The whole text can be one bare value such as 5; it is passed over, and MakePlan then
        // reports the missing origin.
        if (m_frames.empty())
            return true;
        const Frame& frame = m_frames.back();
        // Only direct members of the open point count: a "pos_lat" in an object or array nested
        // within a fix must not overwrite the fix's own.
        if (!m_pPoint || frame.bArray || !IsPointPlace(frame.place))
            return true;
        const std::string& strKey = frame.strKey;
        const bool bAirport = frame.place != PLACE_FIX_OBJECT;
        if (strKey == (bAirport ? "icao_code" : "ident"))
            m_pPoint->strIdent = text.value_or("");
        else if (strKey == "type")
            m_pPoint->strType = text.value_or("");
        else if (strKey == "pos_lat")
            m_pPoint->latitude = text.value_or("");
        else if (strKey == "pos_long")
            m_pPoint->longitude = text.value_or("");
        return true;
    }

    const std::size_t& m_nLineEnds;
    std::vector<Frame> m_frames;
    // Points into m_text while an origin, destination or fix object is open, otherwise null.
    COfpPoint* m_pPoint = nullptr;
};

bool ReadJsonText(CFlightPlan& plan, const std::string& bytes, std::string* pstrReason)
{
    // Declared ahead of the handler and the iterators, which all refer to it.
    std::size_t nLineEnds = 0;
    COfpSax sax(nLineEnds);
    const CCountingIterator first(bytes.data(), &nLineEnds);
    const CCountingIterator last(bytes.data() + bytes.size(), &nLineEnds);
    if (!nlohmann::json::sax_parse(first, last, &sax))
        return FailWithReason(pstrReason, sax.m_strError.empty() ? "not well-formed JSON" : sax.m_strError);
    return MakePlan(plan, sax.m_text, pstrReason);
}

// The callback for the shared helpers; pContext must be the CFlightPlan pointer that the functions
// below pass.
bool ReadOfpText(std::string bytes, void* pContext, std::string* pstrReason)
{
    CFlightPlan& plan = *static_cast<CFlightPlan*>(pContext);
    // Converted first, since the test for '<' and the parsers below work on UTF-8 bytes.
    if (StartsWithUtf16Mark(bytes)) {
        std::string utf8;
        if (!DecodeUtf16(bytes, utf8, pstrReason))
            return false;
        bytes = std::move(utf8);
    }
    // XML or JSON, by the first character after a mark and blanks.
    std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // The offset only serves to choose the form; the parser still gets the text from its first
    // byte. Text of nothing but blanks gives npos and goes to the JSON parser, which rejects it as
    // not well-formed.
    start = bytes.find_first_not_of(" \t\r\n", start);
    if (start != std::string::npos && bytes[start] == '<')
        return ReadXmlText(plan, std::move(bytes), pstrReason);
    return ReadJsonText(plan, bytes, pstrReason);
}

}  // namespace

bool ReadOfpPlan(CFlightPlan& plan, const std::string& path, std::string* pstrReason)
{
    // &plan turns into a void pointer here, so its type must stay the one ReadOfpText casts back
    // to; the same holds for the two functions below.
    return ReadPlannerFile(path, pstrReason, ReadOfpText, &plan);
}

bool ReadOfpPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    return ReadPlannerStream(stream, pstrReason, ReadOfpText, &plan);
}

bool ReadOfpPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason)
{
    return ReadPlannerBytes(bytes, pstrReason, ReadOfpText, &plan);
}
