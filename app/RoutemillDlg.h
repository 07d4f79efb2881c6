#pragma once

#include <locale>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "convert/NavDataChoice.h"
#include "model/InputKind.h"
#include "route/WaypointList.h"

struct CRoutePicture;

// The main window: Input File and Output File with their path lines, the
// input status line, Convert with its result line, and Exit. Under the status
// line and under the result line a quieter line says why, when the line above
// reports a problem: the reason routemill-convert prints for the same file.
//
// The members are the only state. Every handler updates them and then pushes
// them to the text lines; none reads a control back. Only Exit pulls the
// controls into the members, just before the dialog ends.
//
// After a conversion the line under the result says what was written, and
// where ("6 waypoints written to EGLL-LFPG.FP in /home/pilot/fp"), before any
// warning; Show in Folder beside Convert opens that folder.
//
// Below them, as soon as an input is chosen and recognised, the picture of its
// route, with its summary line and the warnings of the plan's checks. A
// refused or unreadable input shows none. A large plan takes a while to read,
// so the route is read and drawn on a worker thread while the window answers;
// what it hands back is shown only if no other input was chosen (or
// converted) meanwhile, and a newer choice, Convert or the window going
// stops the read where it is. Convert shows the route of the plan it has just read.
// The host paints the picture; a minimised window shows the window icon,
// which the window system draws itself. A plan that cannot be read says why
// under the picture as soon as the worker has tried.
//
// Under the picture the list of the waypoints read, one row each (name,
// position, leg, where the position came from, a note); choosing a row rings
// its point on the picture. Below it, which navigation data places the
// points of a plan that names them without coordinates, and Navigation Data
// to choose another folder or file. The window may be made larger: the
// picture and the list take the room. Its size, the folders of the file
// dialogs and the navigation data chosen are kept across runs.
class CFlightPlan;

// What reading a plan for the picture gave: the plan and its picture and
// rows, or why it could not be read.
struct CRouteRead {
    std::shared_ptr<const CFlightPlan> pPlan;        // null: not read
    std::shared_ptr<const CRoutePicture> pPicture;  // null: none to show
    std::vector<CWaypointRow> rows;
    std::string strReason;   // why the plan cannot be read; empty when it was, or was not tried
    std::string strWarning;  // the reader's warning about a plan it read
};

class CRoutemillDlg : public CDialog {
public:
    CRoutemillDlg();
    ~CRoutemillDlg() override;

    int m_hIcon;                   // icon resource of the window; the host loads the picture
    InputKind m_nInputKind;        // kind of m_strInputFile; INPUT_NONE until one is chosen
    std::string m_strInputFile;    // full path of the chosen input file
    std::string m_strOutputFile;   // full path of the chosen output file
    std::string m_strInputStatus;  // input status line
    std::string m_strResult;       // conversion result line
    std::string m_strInputReason;  // why the input is refused; empty unless INPUT_INVALID
    std::string m_strResultReason; // why the conversion failed; empty unless it did
    std::string m_strRouteSummary; // "EGLL → LFPG · 12 waypoints · 188 nm", "Reading the route…"
                                   // while it is read; empty without a picture
    std::string m_strRouteFindings; // the read's warning and the checks' warnings, one a line (at most
                                    // two); why the route cannot be read; empty when there is nothing to say
    std::vector<CWaypointRow> m_waypointRows;  // the list's rows: the waypoints of the route shown
    int m_nMarkedWaypoint = -1;    // the row chosen in the list, ringed on the picture; -1: none
    CNavDataChoice m_navData;      // where the points of a plan without coordinates are looked up
    std::string m_strNavData;      // "Navigation data: X-Plane 12 (cycle 2401): /home/pilot/X-Plane 12"

    // A file to take as the input as soon as the dialog is up, as if chosen
    // with Input File (the command line's FILE); empty: none. Set before DoModal.
    std::string m_strStartFile;

    bool OnInitDialog() override;

    // Sets m_strInputStatus for m_nInputKind; a value outside INPUT_NONE to
    // INPUT_OFP leaves it as it was. Does not refresh the controls.
    void UpdateInputStatus();

    // Button handlers. A cancelled file dialog changes nothing.
    void OnBnClickedInputFile();
    void OnBnClickedOutputFile();
    // Without an input file says so on the result line. Without an output
    // file, runs the Save dialog as Output File does once the input is read
    // (a refused input says why without asking), and says what is missing
    // when that dialog is cancelled. Detects the input's kind again (the file may have been saved anew in
    // another format) and converts with the reader for the kind found; the
    // picture shows the plan just read, and none when it cannot be read. Before
    // an existing output is replaced with a plan from another input than the
    // one it was chosen for or last written from, asks whether to replace it;
    // No leaves the output and the result line as they were.
    void OnBnClickedConvert();
    // Runs an open dialog for a folder or a file of navigation data; the
    // choice is searched first from now on, is kept across runs, and the
    // input, if any, is read again with it.
    void OnBnClickedNavData();
    // Shows the file Convert has just written in its folder, in the desktop's
    // file manager; pressable only while the result line tells of it.
    void OnBnClickedShowFolder();

    // A dropped file is taken as if chosen with Input File (its folder is
    // where the next Input File opens).
    void OnDropFiles(const std::string& strPath) override;
    // Several files or a folder dropped at once: the plans (a folder's plan
    // files, not those of its folders) are converted on a worker into a
    // folder the pilot chooses, NAME.FP each, as routemill-convert -d does
    // (an output written earlier in the batch is never replaced). A line per
    // plan shows in the picture's place as each is done, the totals on the
    // result line; a batch that lasts shows its progress, which can be
    // cancelled: the plan being converted is finished, no other started. A
    // drop while a batch runs is ignored.
    void OnDropPaths(const std::vector<std::string>& paths) override;
    void OnProgressCancelled() override;
    // A picture control of another size gets the route drawn anew for it
    // (read again, as when the input was chosen); the picture shown stays
    // until the new one is there.
    // The window's size is kept when it goes, to open at it next time.
    void OnSize(int nWidth, int nHeight) override;
    // A row chosen in the waypoint list rings its point on the picture.
    void OnItemSelected(int nID, int nRow) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    std::span<const CCommandEntry> GetCommandMap() const override;
    // Waits for the route's workers, so that none outlives the host.
    void OnDestroy() override;

private:
    void SetInputFile(const std::string& strPath);
    // Sets m_nInputKind, the status line and the input reason for m_strInputFile.
    void DetectInput();
    // Starts reading m_strInputFile as m_nInputKind and drawing its route on
    // a worker thread. Until the picture is handed back the summary line
    // says so and no picture is shown; a refused input shows none at once.
    void DrawInputRoute(bool bKeepShown = false);
    // Shows the route of pPlan, just read with strWarning (nullptr: it could
    // not be read, no picture), in place of anything a worker may still hand back.
    void DrawPlanRoute(std::shared_ptr<const CFlightPlan> pPlan, const std::string& strWarning);
    // Shows read (its picture null: none) with its summary, findings and
    // rows; does not refresh the text lines.
    void ShowRoute(CRouteRead read);
    // Sets m_strNavData for m_navData.
    void DescribeNavDataInUse();
    // The size to draw the route at; false when the template has no picture.
    bool GetRoutePictureSize(int& nWidth, int& nHeight);
    // Stops the latest worker's read (earlier ones were stopped before it
    // started): it hands nothing back.
    void StopRouteRead();
    // Stops and waits for every worker; what they handed back will be dropped.
    void JoinRouteReads();
    void ClearResult();
    bool IsStaleOutput() const;
    // The question before a stale output is replaced, naming the plan it
    // holds and the plan that would replace it.
    std::string ReplaceQuestion() const;

    // The batch of dropped plans (RoutemillBatch.cpp).
    struct CBatch;
    void StartBatch(std::vector<std::string> inputs);
    void ShowBatchLine(const std::string& strLine, int nResult);
    void EndBatch();
    void JoinBatch();
    void HideBatchLines();

    // The folder the file dialogs last used for inputs or for outputs, kept
    // across runs; empty when none is kept or it is gone.
    std::string RememberedFolder(const char* pszEntry);
    void RememberFolder(const char* pszEntry, const std::string& strFile);

    // The input that m_strOutputFile was chosen for, or last written from;
    // empty when the output was chosen before any input and nothing has been
    // written since.
    std::string m_strOutputSource;
    bool m_bOutputWritten = false;  // m_strOutputSource was written there, not only chosen for it
    std::string m_strWrittenFile;   // the file the result line says was written; empty: none

    std::shared_ptr<const CRoutePicture> m_pRoutePicture;  // the input's route; null: none shown
    std::shared_ptr<const CFlightPlan> m_pRoutePlan;       // the plan it shows, drawn again for another size
    // The number of the latest read of the route (by a worker or by
    // Convert); a worker's picture for an earlier one is dropped. Posted
    // pictures hold it weakly: one run after the dialog is gone is dropped too.
    std::shared_ptr<unsigned> m_pRouteRead;
    std::vector<std::future<void>> m_routeReads;  // workers not yet waited for
    std::shared_ptr<std::atomic<bool>> m_pStopRead;  // stops the latest worker; null: none started
    int m_nRouteWidth = 0;   // the size the route was last drawn (or asked to be drawn) at
    int m_nRouteHeight = 0;
    std::shared_ptr<CBatch> m_pBatch;  // the batch running; null: none
    std::future<void> m_batchRun;      // its worker
    bool m_bBatchLinesShown = false;   // its lines are in the picture's place
    int m_nClientWidth = 0;   // the window's size, as last told, kept when the window goes; 0: not told
    int m_nClientHeight = 0;
};

// The route's summary with its count of waypoints grouped as locale groups
// digits: "EGLL → LFPG · 100,000 waypoints · 228 nm" in English, "100.000" in
// German; as it is in the "C" locale, and for text of another shape.
std::string GroupWaypointCount(const std::string& strSummary, const std::locale& locale);

