#include "convert/ConvertPlan.h"

#include "model/FlightPlan.h"
#include "readers/DescribeRefusedInput.h"
#include "readers/DetectInputKind.h"
#include "readers/ReadFs9Plan.h"
#include "readers/ReadFsxPlan.h"
#include "readers/ReadXPlane11Plan.h"
#include "readers/ReadXPlanePlan.h"
#include "writer/WriteOutputPlan.h"

bool ReadFlightPlan(InputKind nInputKind, CFlightPlan& plan, const std::string& strInputFile, std::string* pstrReason,
                    std::string* pstrWarning)
{
    if (pstrWarning)
        pstrWarning->clear();
    switch (nInputKind) {
    case INPUT_FS9: return ReadFs9Plan(plan, strInputFile, pstrReason);
    case INPUT_FSX:
        if (!ReadFsxPlan(plan, strInputFile, pstrReason))
            return false;
        // Points named without coordinates are never written as 0, 0.
        if (HasUnplacedWaypoints(plan)) {
            if (pstrReason)
                *pstrReason = "the plan names its waypoints without coordinates (as MSFS 2024 saves them), and no "
                              "navigation data was searched";
            return false;
        }
        return true;
    case INPUT_XPLANE: return ReadXPlanePlan(plan, strInputFile, pstrReason);
    case INPUT_XPLANE11: return ReadXPlane11Plan(plan, strInputFile, pstrReason, pstrWarning);
    default:
        if (pstrReason)
            *pstrReason = nInputKind == INPUT_INVALID ? DescribeRefusedInput(strInputFile) : "no input file chosen";
        return false;
    }
}

ConvertResult ConvertFlightPlan(InputKind nInputKind, const std::string& strInputFile, const std::string& strOutputFile,
                                std::string* pstrReason, std::string* pstrWarning)
{
    CFlightPlan plan;
    if (!ReadFlightPlan(nInputKind, plan, strInputFile, pstrReason, pstrWarning))
        return CONVERT_READ_ERROR;
    return WriteOutputPlan(plan, strOutputFile, pstrReason) ? CONVERT_SUCCESS : CONVERT_WRITE_ERROR;
}

const char* ConvertResultText(ConvertResult result)
{
    switch (result) {
    case CONVERT_SUCCESS: return "Success!";
    case CONVERT_READ_ERROR: return "Error reading flight plan file!";
    case CONVERT_WRITE_ERROR: return "Error converting flight plan file!";
    }
    return "";
}

const char* InputStatusText(InputKind nInputKind)
{
    switch (nInputKind) {
    case INPUT_NONE: return "No input flight plan file selected";
    case INPUT_INVALID: return "Input file selected is not a valid flight plan file";
    case INPUT_FS9: return "FS9 input flight plan file detected";
    case INPUT_FSX: return "FSX input flight plan file detected";
    case INPUT_XPLANE: return "X-Plane input flight plan file detected";
    case INPUT_XPLANE11: return "X-Plane 11/12 input flight plan file detected";
    default: return nullptr;
    }
}

std::string LeftOutWarning(const CFlightPlan& plan)
{
    const std::vector<std::string>& items = plan.m_leftOut;
    if (items.empty())
        return {};
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text + (items.size() == 1 ? " is" : " are") + " not in the FP file";
}
