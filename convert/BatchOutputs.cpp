/*
 * Converts plan files one by one into .FP files in a single folder and words the outcome.
 * CBatchConversion::Convert derives the output name, reads the plan, checks the output against the
 * identities of files already written, and only then writes. That set grows only after a
 * successful write, so of two inputs with the same stem the one converted first keeps the output.
 */
#include "convert/BatchOutputs.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "model/FlightPlan.h"
#include "text/PathText.h"
#include "writer/WriteOutputPlan.h"

namespace {

bool IsPlanName(const std::filesystem::path& name)
{
    std::string strExt = TextOf(name.extension());
    // Only A to Z are folded, by hand, so the result does not depend on the locale and bytes of
    // non-ASCII characters stay as they are: ".PLN" becomes ".pln".
    std::transform(strExt.begin(), strExt.end(), strExt.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return strExt == ".pln" || strExt == ".fms";
}

std::string FileNameOf(const std::string& path)
{
    return TextOf(PathOf(path).filename());
}

}  // namespace

std::string BatchOutputName(const std::string& strInputFile)
{
    std::filesystem::path name = PathOf(strInputFile).filename();
    // Only the last extension is replaced: "a.b.pln" gives "a.b.FP". "X.pln" and "X.fms" both give
    // "X.FP", the clash CBatchWritten catches.
    name.replace_extension(".FP");
    return TextOf(name);
}

bool CBatchWritten::IsWritten(const std::string& path) const
{
    if (m_written.empty())
        return false;
    // A path without an identity counts as not written.
    const std::optional<CFileIdentity> identity = GetFileIdentity(path);
    return identity && m_written.contains(*identity);
}

void CBatchWritten::Remember(const std::string& path)
{
    if (const std::optional<CFileIdentity> identity = GetFileIdentity(path))
        m_written.insert(*identity);
}

std::vector<std::string> PlanFilesIn(const std::string& strFolder)
{
    std::vector<std::string> files;
    std::error_code error;
    // With the error code overloads nothing is thrown: a folder that cannot be opened yields no
    // files, and a failing step ends the loop with those found so far.
    for (std::filesystem::directory_iterator it(PathOf(strFolder), error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from error, so an entry whose type cannot be told is skipped without ending
        // the listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsPlanName(it->path().filename()))
            files.push_back(TextOf(it->path()));
    }
    // Directory order is unspecified; sorting makes it repeatable which of two clashing inputs
    // comes first.
    std::sort(files.begin(), files.end());
    return files;
}

CBatchConversion::CBatchConversion(const std::string& strFolder, CNavDataChoice navData)
    : m_strFolder(strFolder), m_navData(std::move(navData))
{
    std::string strError;
    m_folder.Open(strFolder, strError);
}

CBatchPlanResult CBatchConversion::Convert(const std::string& strInputFile)
{
    CBatchPlanResult result;
    result.strInputFile = strInputFile;
    const std::string strName = BatchOutputName(strInputFile);
    result.strOutputFile = TextOf(PathOf(m_strFolder) / PathOf(strName));

    CFlightPlan plan;
    std::string strReadReason;
    // Read before the clash check, so the kind and the reader's warning are filled in even when
    // the output is refused.
    const bool bRead = ReadInputPlan(strInputFile, result.nInputKind, plan, &strReadReason, &result.strWarning,
                                     &m_navData);
    if (m_written.IsWritten(result.strOutputFile)) {
        result.nResult = CONVERT_WRITE_ERROR;
        result.strReasonPath = result.strOutputFile;
        result.strReason = kAlreadyWrittenReason;
    } else if (!bRead) {
        result.nResult = CONVERT_READ_ERROR;
        result.strReasonPath = strInputFile;
        result.strReason = strReadReason;
    } else if (WriteOutputPlan(plan, m_folder, strName, &result.strReason)) {
        result.nResult = CONVERT_SUCCESS;
        // Remembered only now that the file exists to be identified; a failed write leaves the
        // name free for a later input.
        m_written.Remember(result.strOutputFile);
    } else {
        result.nResult = CONVERT_WRITE_ERROR;
        result.strReasonPath = result.strOutputFile;
    }
    if (result.nResult != CONVERT_SUCCESS && result.strReason.empty())
        result.strReason = "unknown error";
    return result;
}

std::string BatchResultLine(const CBatchPlanResult& result)
{
    std::string strLine = FileNameOf(result.strInputFile) + ": " + ConvertResultText(result.nResult);
    if (result.nResult == CONVERT_SUCCESS)
        return strLine + " " + FileNameOf(result.strOutputFile) + " written";
    return strLine + " " + FileNameOf(result.strReasonPath) + ": " + result.strReason;
}

std::string BatchTotalsText(int nConverted, int nRefused, int nNotWritten)
{
    return std::to_string(nConverted) + " converted, " + std::to_string(nRefused) + " refused, "
           + std::to_string(nNotWritten) + " not written";
}
