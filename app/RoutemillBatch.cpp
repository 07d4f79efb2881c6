// The dialog's batch: several plans, or a folder, dropped at once and
// converted into one folder on a worker, as routemill-convert -d converts.

#include <atomic>
#include <filesystem>
#include <system_error>

#include "app/RoutemillDlg.h"
#include "convert/BatchOutputs.h"
#include "res/resource.h"
#include "text/PathText.h"

namespace {

// Where the Output File dialog's folder is kept (as RoutemillDlg.cpp keeps it):
// the batch's folder becomes it.
const char kFileDialogs[] = "FileDialogs";
const char kSaveFolder[] = "SaveFolder";

bool IsFolderPath(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(PathOf(path), error);
}

std::string PlansText(std::size_t nPlans)
{
    return std::to_string(nPlans) + (nPlans == 1 ? " plan" : " plans");
}

}  // namespace

// What the worker and the window share: the worker reads only the inputs
// and the folder, and the flag; the rest is the window's.
struct CRoutemillDlg::CBatch {
    std::vector<std::string> inputs;
    std::string strFolder;
    std::atomic<bool> bCancel = false;
    int nDone = 0;
    int nConverted = 0;
    int nRefused = 0;
    int nNotWritten = 0;
    std::vector<std::string> lines;
};

void CRoutemillDlg::OnDropPaths(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    if (paths.size() == 1 && !IsFolderPath(paths.front())) {
        OnDropFiles(paths.front());
        return;
    }
    if (m_pBatch)
        return;  // one batch at a time

    std::vector<std::string> inputs;
    for (const std::string& path : paths) {
        if (IsFolderPath(path)) {
            const std::vector<std::string> files = PlanFilesIn(path);
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(path);
        }
    }
    if (inputs.empty()) {
        m_strResult = "Nothing to convert: no .pln or .fms file in " + paths.front();
        m_strResultReason.clear();
        UpdateData(false);
        return;
    }
    StartBatch(std::move(inputs));
}

void CRoutemillDlg::StartBatch(std::vector<std::string> inputs)
{
    // The folder of the last conversion, else that of the first plan.
    std::string strFolder = Host().GetProfileString(kFileDialogs, kSaveFolder);
    if (!IsFolderPath(strFolder))
        strFolder = TextOf(PathOf(inputs.front()).parent_path());
    const CFileChoice choice{
        .bOpenFileDialog = true,
        .strTitle = "Folder for the FP Files of " + PlansText(inputs.size()),
        .filters = {},
        .strDefaultExt = "",
        .bOverwritePrompt = false,
        .strInitialFolder = IsFolderPath(strFolder) ? strFolder : std::string(),
        .strFileName = "",
        .bFolderToo = false,
        .bFolderOnly = true,
    };
    std::string strChosen;
    if (!Host().ChooseFile(choice, strChosen))
        return;
    ClearResult();
    if (!IsFolderPath(strChosen)) {
        m_strResult = ConvertResultText(CONVERT_WRITE_ERROR);
        m_strResultReason = strChosen + ": not an existing folder";
        UpdateData(false);
        return;
    }
    Host().WriteProfileString(kFileDialogs, kSaveFolder, strChosen);

    // The picture's place shows the batch from now on.
    ++*m_pRouteRead;
    ShowRoute({});
    auto pBatch = std::make_shared<CBatch>();
    pBatch->inputs = std::move(inputs);
    pBatch->strFolder = strChosen;
    m_pBatch = pBatch;
    m_bBatchLinesShown = true;
    Host().ShowProgress(0, static_cast<int>(pBatch->inputs.size()));
    m_strRouteSummary = PlansText(pBatch->inputs.size()) + " into " + strChosen;
    m_strResult = "Converting " + PlansText(pBatch->inputs.size()) + "…";
    UpdateData(false);

    // The worker converts and posts each line; the window counts and shows them.
    const auto run = [pHost = &Host(), pDlg = this, pBatch, navData = m_navData] {
        const std::weak_ptr<CBatch> pWeak = pBatch;
        CBatchConversion conversion(pBatch->strFolder, navData);
        for (const std::string& strInput : pBatch->inputs) {
            if (pBatch->bCancel)
                break;
            const CBatchPlanResult result = conversion.Convert(strInput);
            pHost->PostTask([pDlg, pWeak, strLine = BatchResultLine(result), nResult = int(result.nResult)] {
                const std::shared_ptr<CBatch> pLatest = pWeak.lock();
                if (pLatest && pLatest == pDlg->m_pBatch)
                    pDlg->ShowBatchLine(strLine, nResult);
            });
        }
        pHost->PostTask([pDlg, pWeak] {
            const std::shared_ptr<CBatch> pLatest = pWeak.lock();
            if (pLatest && pLatest == pDlg->m_pBatch)
                pDlg->EndBatch();
        });
    };
    try {
        m_batchRun = std::async(std::launch::async, run);
    } catch (const std::system_error&) {
        run();  // no thread to be had: converted here, the lines come the same way
    }
}

void CRoutemillDlg::ShowBatchLine(const std::string& strLine, int nResult)
{
    CBatch& batch = *m_pBatch;
    ++batch.nDone;
    (nResult == CONVERT_SUCCESS      ? batch.nConverted
     : nResult == CONVERT_READ_ERROR ? batch.nRefused
                                     : batch.nNotWritten)++;
    batch.lines.push_back(strLine);
    if (m_bBatchLinesShown)
        Host().ShowResultLines(IDC_ROUTE_PICTURE, batch.lines);
    Host().ShowProgress(batch.nDone, static_cast<int>(batch.inputs.size()));
}

void CRoutemillDlg::EndBatch()
{
    const std::shared_ptr<CBatch> pBatch = std::move(m_pBatch);
    if (m_batchRun.valid())
        m_batchRun.wait();  // it has posted its last task
    m_batchRun = {};
    Host().ShowProgress(0, 0);
    m_strResult = BatchTotalsText(pBatch->nConverted, pBatch->nRefused, pBatch->nNotWritten);
    m_strResultReason = pBatch->nDone < static_cast<int>(pBatch->inputs.size())
                            ? "Cancelled after " + std::to_string(pBatch->nDone) + " of "
                                  + PlansText(pBatch->inputs.size())
                            : std::string();
    UpdateData(false);
}

void CRoutemillDlg::OnProgressCancelled()
{
    if (m_pBatch)
        m_pBatch->bCancel = true;
}

void CRoutemillDlg::HideBatchLines()
{
    if (!m_bBatchLinesShown)
        return;
    m_bBatchLinesShown = false;
    Host().ShowResultLines(IDC_ROUTE_PICTURE, {});
}

void CRoutemillDlg::JoinBatch()
{
    if (m_pBatch)
        m_pBatch->bCancel = true;
    if (m_batchRun.valid())
        m_batchRun.wait();
    m_batchRun = {};
    m_pBatch.reset();
}
