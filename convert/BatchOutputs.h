#pragma once

#include <string>
#include <vector>

#include "convert/ConvertPlan.h"
#include "convert/FileIdentity.h"
#include "convert/NavDataChoice.h"
#include "savefile/OutputFile.h"

// A batch converts several plans into one folder (routemill-convert -d DIR,
// several plans dropped on the dialog): each input INPUT gives DIR/NAME.FP,
// NAME being INPUT's file name without its extension, and an output that an
// earlier input of the same batch wrote (under this name or another: a
// link, a hard link, "./") is never overwritten.

// The output's name in the batch's folder: "plans/EGLL-LFPG.pln" gives "EGLL-LFPG.FP".
std::string BatchOutputName(const std::string& strInputFile);

// Why an input is not written whose output an earlier input of the batch wrote.
inline constexpr char kAlreadyWrittenReason[] = "already written from an earlier input of this run; not overwritten";

// The files a batch has written, by their identity.
class CBatchWritten {
public:
    // Whether path names a file that Remember was told of.
    bool IsWritten(const std::string& path) const;
    void Remember(const std::string& path);

private:
    CFileIdentitySet m_written;
};

// The plan files of a folder, by name: its files (not those of its
// folders) whose name ends in .pln or .fms, in any case; none when it cannot
// be read.
std::vector<std::string> PlanFilesIn(const std::string& strFolder);

// One input of a batch, converted.
struct CBatchPlanResult {
    std::string strInputFile;
    InputKind nInputKind = INPUT_INVALID;
    ConvertResult nResult = CONVERT_READ_ERROR;
    std::string strOutputFile;  // DIR/NAME.FP
    std::string strReasonPath;  // what the reason is about: the input or the output; empty on success
    std::string strReason;
    std::string strWarning;     // the reader's warnings, one a line
};

// A batch of conversions into one folder, the folder looked up once (should
// that fail, each output meets the reason itself). The caller checks first
// that strFolder is an existing folder.
class CBatchConversion {
public:
    CBatchConversion(const std::string& strFolder, CNavDataChoice navData);

    // Reads strInputFile (its kind detected from the same opening) and
    // writes DIR/NAME.FP, unless the batch wrote that file already.
    CBatchPlanResult Convert(const std::string& strInputFile);

private:
    std::string m_strFolder;
    COutputFolder m_folder;
    CNavDataChoice m_navData;
    CBatchWritten m_written;
};

// "EGLL-LFPG.pln: Success! EGLL-LFPG.FP written", or with why it failed:
// "B.txt: Error reading flight plan file! B.txt: not a flight plan...".
// Files are named by their file names.
std::string BatchResultLine(const CBatchPlanResult& result);

// The totals: "3 converted, 1 refused, 0 not written" (refused: not read;
// not written: read, but the output was not written).
std::string BatchTotalsText(int nConverted, int nRefused, int nNotWritten);
