/*
 * Reads a flight plan of a given or detected kind, completes it and, for a whole conversion,
 * writes it out. ReadInputPlan detects the kind and reads from one opened stream, while
 * ReadFlightPlan is told the kind by its caller. In both, a successful read must still pass
 * PlaceAndTell, which places waypoints and gathers warnings, before the plan counts as read.
 * ConvertFlightPlan chains ReadFlightPlan with WriteOutputPlan. Reasons and warnings travel
 * through optional string pointers, and the text functions at the end word results, kinds and
 * left-out items.
 */
#include "convert/ConvertPlan.h"

#include <cerrno>
#include <istream>
#include <optional>

#include "convert/NavDataChoice.h"
#include "model/FlightPlan.h"
#include "readers/DescribeRefusedInput.h"
#include "readers/DetectInputKind.h"
#include "readers/InputFile.h"
#include "readers/ReadFs9Plan.h"
#include "readers/ReadFsxPlan.h"
#include "readers/ReadGarminFpl.h"
#include "readers/ReadLnmPlan.h"
#include "readers/ReadOfpPlan.h"
#include "readers/ReadXPlane11Plan.h"
#include "readers/ReadXPlanePlan.h"
#include "readers/Reason.h"
#include "writer/WriteOutputPlan.h"

const char kNoRouteWarning[] = "the plan has no waypoints, so the FP file holds no route";

namespace {

// The reader for nInputKind on what is left of stream.
bool ReadPlanText(InputKind nInputKind, CFlightPlan& plan, std::istream& stream, std::string* pstrReason,
                  std::string* pstrWarning)
{
    // Only the two X-Plane readers take pstrWarning; for the other kinds the warnings come from
    // PlaceAndTell alone.
    switch (nInputKind) {
    case INPUT_FS9: return ReadFs9Plan(plan, stream, pstrReason);
    case INPUT_FSX: return ReadFsxPlan(plan, stream, pstrReason);
    case INPUT_XPLANE: return ReadXPlanePlan(plan, stream, pstrReason, pstrWarning);
    case INPUT_XPLANE11: return ReadXPlane11Plan(plan, stream, pstrReason, pstrWarning);
    case INPUT_LNMPLN: return ReadLnmPlan(plan, stream, pstrReason);
    case INPUT_GARMIN_FPL: return ReadGarminFpl(plan, stream, pstrReason);
    case INPUT_OFP: return ReadOfpPlan(plan, stream, pstrReason);
    default: return FailWithReason(pstrReason, "no input file chosen");
    }
}

// After reading: the points the plan names without coordinates (MSFS 2024)
// placed from navigation data, never written as 0, 0; what the FP file
// leaves out told. The warnings go one a line after the reader's own.
bool PlaceAndTell(CFlightPlan& plan, const CNavDataChoice* pNavData, std::string* pstrReason, std::string* pstrWarning)
{
    // Collected here first, so that when placing fails *pstrWarning still holds just what the
    // reader put there.
    std::vector<std::string> warnings;
    if (!PlaceWaypoints(plan, pNavData ? *pNavData : CNavDataChoice(), pstrReason, &warnings))
        return false;
    if (const std::string strLeftOut = LeftOutWarning(plan); !strLeftOut.empty())
        warnings.push_back(strLeftOut);
    if (plan.m_waypoints.empty())
        warnings.push_back(kNoRouteWarning);
    // A line break goes in only when there is text before it: a reader's "A" followed by "B" and
    // "C" gives "A\nB\nC", and with no reader warning the text starts at "B".
    if (pstrWarning)
        for (const std::string& strLine : warnings)
            *pstrWarning += (pstrWarning->empty() ? "" : "\n") + strLine;
    return true;
}

bool IsStopped(const std::atomic<bool>* pStop)
{
    // Relaxed order is enough because the flag announces no other data. A null pStop means the
    // read cannot be stopped.
    return pStop && pStop->load(std::memory_order_relaxed);
}

// A read that its flag stopped fails as stopped, whatever the reader said.
bool FailIfStopped(bool bRead, const std::atomic<bool>* pStop, std::string* pstrReason)
{
    // bRead is worked out before this call, so the flag is looked at after the reader has
    // finished: a stop set during the read turns even a true result into a failure.
    return IsStopped(pStop) ? FailWithReason(pstrReason, kReadStoppedText) : bRead;
}

}  // namespace

bool ReadInputPlan(const std::string& strInputFile, InputKind& nInputKind, CFlightPlan& plan, std::string* pstrReason,
                   std::string* pstrWarning, const CNavDataChoice* pNavData, const std::atomic<bool>* pStop)
{
    // Emptied first because PlaceAndTell appends; a text left from an earlier call would otherwise
    // run into this one's.
    if (pstrWarning)
        pstrWarning->clear();
    // Set before opening, so a file that cannot be opened also leaves INPUT_INVALID and not the
    // caller's old value.
    nInputKind = INPUT_INVALID;
    CInputFile file;
    if (!file.Open(strInputFile, pstrReason))
        return false;
    // Declared after file because it reads through file's stream: it is destroyed first, and both
    // outlive the stream reference used below.
    std::optional<CStoppableInput> stoppable;
    if (pStop)
        stoppable.emplace(file.Stream(), *pStop);
    std::istream& stream = stoppable ? stoppable->Stream() : file.Stream();
    nInputKind = DetectInputKind(stream);
    // Back to the start for the reader (or for saying why it is no plan).
    stream.clear();
    // Zeroed so that the errno reported below comes from this seek and not from some older
    // failure. The clear before it matters too: detection may hit the end of a short file, and
    // seekg fails on a stream whose fail bit is set.
    errno = 0;
    if (!stream.seekg(0))
        return FailWithReason(pstrReason, ReadErrorReason(errno));
    // Refused input is described from the same stream, from its start. The result still goes
    // through FailIfStopped, since a stop during detection can cut the input short and make a good
    // plan look invalid; the reason then becomes kReadStoppedText.
    if (nInputKind == INPUT_INVALID) {
        if (pstrReason)
            *pstrReason = DescribeRefusedInput(stream);
        return FailIfStopped(false, pStop, pstrReason);
    }
    // The && keeps a failed or stopped read from reaching PlaceAndTell. The flag is not passed on,
    // so placing runs to its end once begun.
    return FailIfStopped(ReadPlanText(nInputKind, plan, stream, pstrReason, pstrWarning), pStop, pstrReason) &&
           PlaceAndTell(plan, pNavData, pstrReason, pstrWarning);
}

bool ReadFlightPlan(InputKind nInputKind, CFlightPlan& plan, const std::string& strInputFile, std::string* pstrReason,
                    std::string* pstrWarning, const CNavDataChoice* pNavData, const std::atomic<bool>* pStop)
{
    if (pstrWarning)
        pstrWarning->clear();
    bool bRead = false;
    if (pStop && nInputKind >= INPUT_FS9 && nInputKind <= INPUT_XPLANE11) {
        // The same readers on the opened file, read through the flag.
        CInputFile file;
        if (!file.Open(strInputFile, pstrReason))
            return false;
        CStoppableInput stoppable(file.Stream(), *pStop);
        bRead = FailIfStopped(ReadPlanText(nInputKind, plan, stoppable.Stream(), pstrReason, pstrWarning), pStop,
                              pstrReason);
        return bRead && PlaceAndTell(plan, pNavData, pstrReason, pstrWarning);
    }
    // Here the readers get the path instead of a stream. Each case only records success, so that
    // the placing after the switch is shared by all kinds.
    switch (nInputKind) {
    case INPUT_FS9: bRead = ReadFs9Plan(plan, strInputFile, pstrReason); break;
    case INPUT_FSX: bRead = ReadFsxPlan(plan, strInputFile, pstrReason); break;
    case INPUT_XPLANE: bRead = ReadXPlanePlan(plan, strInputFile, pstrReason, pstrWarning); break;
    case INPUT_XPLANE11: bRead = ReadXPlane11Plan(plan, strInputFile, pstrReason, pstrWarning); break;
    case INPUT_LNMPLN: bRead = ReadLnmPlan(plan, strInputFile, pstrReason); break;
    case INPUT_GARMIN_FPL: bRead = ReadGarminFpl(plan, strInputFile, pstrReason); break;
    case INPUT_OFP: bRead = ReadOfpPlan(plan, strInputFile, pstrReason); break;
    // Only INPUT_INVALID stands for a file that can be described; other values without a reader
    // get the fixed text. The file is not examined when the caller wants no reason.
    default:
        if (pstrReason)
            *pstrReason = nInputKind == INPUT_INVALID ? DescribeRefusedInput(strInputFile) : "no input file chosen";
        return false;
    }
    return bRead && PlaceAndTell(plan, pNavData, pstrReason, pstrWarning);
}

ConvertResult ConvertFlightPlan(InputKind nInputKind, const std::string& strInputFile, const std::string& strOutputFile,
                                std::string* pstrReason, std::string* pstrWarning)
{
    CFlightPlan plan;
    // Called without a navigation data choice or stop flag, so the defaults apply. Both steps
    // share pstrReason without mixing, as the write runs only after a successful read.
    if (!ReadFlightPlan(nInputKind, plan, strInputFile, pstrReason, pstrWarning))
        return CONVERT_READ_ERROR;
    return WriteOutputPlan(plan, strOutputFile, pstrReason) ? CONVERT_SUCCESS : CONVERT_WRITE_ERROR;
}

const char* ConvertResultText(ConvertResult result)
{
    // Without a default, a compiler can point out a ConvertResult added later that has no text.
    // The empty string after the switch answers values outside the enum.
    switch (result) {
    case CONVERT_SUCCESS: return "Success!";
    case CONVERT_READ_ERROR: return "Error reading flight plan file!";
    case CONVERT_WRITE_ERROR: return "Error converting flight plan file!";
    }
    return "";
}

const char* InputStatusText(InputKind nInputKind)
{
    // INPUT_NONE and INPUT_INVALID have a text although no reader exists for them. Callers must
    // test for nullptr before making a std::string of the result.
    switch (nInputKind) {
    case INPUT_NONE: return "No input flight plan file selected";
    case INPUT_INVALID: return "Input file selected is not a valid flight plan file";
    case INPUT_FS9: return "FS9 input flight plan file detected";
    case INPUT_FSX: return "FSX input flight plan file detected";
    case INPUT_XPLANE: return "X-Plane input flight plan file detected";
    case INPUT_XPLANE11: return "X-Plane 11/12 input flight plan file detected";
    case INPUT_LNMPLN: return "Little Navmap input flight plan file detected";
    case INPUT_GARMIN_FPL: return "Garmin FPL input flight plan file detected";
    case INPUT_OFP: return "OFP input flight plan file detected";
    default: return nullptr;
    }
}

std::string LeftOutWarning(const CFlightPlan& plan)
{
    const std::vector<std::string>& items = plan.m_leftOut;
    if (items.empty())
        return {};
    std::string text;
    // The first item gets no separator, the last " and ", those between ", ". With three items a,
    // b and c this gives "a, b and c"; a single item is caught by i == 0 first, so it never gets
    // an "and".
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text + (items.size() == 1 ? " is" : " are") + " not in the FP file";
}
