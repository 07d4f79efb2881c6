#pragma once

#include <atomic>
#include <string>

#include "model/InputKind.h"

class CFlightPlan;
struct CNavDataChoice;

enum ConvertResult {
    CONVERT_SUCCESS,      // read and written
    CONVERT_READ_ERROR,   // no reader for the kind, or the reader failed; nothing written
    CONVERT_WRITE_ERROR,  // read, but the output file could not be written
};

// Fills plan with the reader for nInputKind; false for a kind without a
// reader (INPUT_NONE, INPUT_INVALID, a value cast from an unknown number) and
// when the reader fails, with why in *pstrReason when given. A plan read with something the
// user should know (an X-Plane 11/12 count left too high) gives true and
// that in *pstrWarning, which is otherwise left empty:
//   NUMENR announces 11 entries, the route ends at the destination after 9
// Several such lines are separated by "\n". A plan without waypoints is read,
// with kNoRouteWarning among them. Waypoints a plan names without
// coordinates (MSFS 2024) are placed from the navigation data *pNavData
// chooses (nullptr: the data found on this computer), which fails the read
// when a point cannot be placed; the warnings then say where they came from.
// With pStop, the file is read only while *pStop is false: once another
// thread sets it, the read stops within a block of the file (or before the
// points are placed) and fails with kReadStoppedText; the plan must then be
// discarded.
bool ReadFlightPlan(InputKind nInputKind, CFlightPlan& plan, const std::string& strInputFile,
                    std::string* pstrReason = nullptr, std::string* pstrWarning = nullptr,
                    const CNavDataChoice* pNavData = nullptr, const std::atomic<bool>* pStop = nullptr);

// Why a read stopped by its flag failed.
inline constexpr char kReadStoppedText[] = "the read was stopped";

// Reads the plan in strInputFile from one opening of the file: its kind told
// from its first lines (as DetectInputKind does) into nInputKind, then the
// plan read by that kind's reader from the same descriptor, so that what is
// detected is what is read, also when the file is saved anew meanwhile.
// False, with why in *pstrReason (when given), when the file cannot be
// opened or is no plan (nInputKind INPUT_INVALID; the reason is
// DescribeRefusedInput's), or when the reader fails. *pstrWarning and
// *pNavData and pStop as for ReadFlightPlan: a plan is placed before it is given.
bool ReadInputPlan(const std::string& strInputFile, InputKind& nInputKind, CFlightPlan& plan,
                   std::string* pstrReason = nullptr, std::string* pstrWarning = nullptr,
                   const CNavDataChoice* pNavData = nullptr, const std::atomic<bool>* pStop = nullptr);

// "the plan has no waypoints, so the FP file holds no route".
extern const char kNoRouteWarning[];

// One whole conversion: reads strInputFile as nInputKind (detected earlier by
// the caller) and, only when that succeeded, writes the FP plan file. On
// failure *pstrReason (when given) says why: what is wrong with the input
// for CONVERT_READ_ERROR, with the output for CONVERT_WRITE_ERROR. The
// reader's warning, if any, is in *pstrWarning (when given) whatever the
// result.
ConvertResult ConvertFlightPlan(InputKind nInputKind, const std::string& strInputFile, const std::string& strOutputFile,
                                std::string* pstrReason = nullptr, std::string* pstrWarning = nullptr);

// "Success!", "Error reading flight plan file!" or "Error converting flight plan file!".
const char* ConvertResultText(ConvertResult result);

// The status line for an input kind, such as "FS9 input flight plan file
// detected"; nullptr for a value outside INPUT_NONE to INPUT_OFP.
const char* InputStatusText(InputKind nInputKind);

// What the plan holds that the FP file cannot, as one warning; empty when
// nothing is left out:
//   the departure ANEK3F from runway 25C, the arrival BETO1A and the RNAV approach 26L are not in the FP file
std::string LeftOutWarning(const CFlightPlan& plan);
