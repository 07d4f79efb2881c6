#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Dialog.h"
#include "route/RoutePicture.h"
#include "route/WaypointList.h"

// A window system without a display: remembers what the dialog pushed and
// asked for, and answers file dialogs and questions from queues. Posted
// tasks wait in a queue until the test takes or runs them, in any order.
class CFakeDialogHost : public IDialogHost {
public:
    void SetControlText(int nID, const std::string& strText) override { m_texts[nID] = strText; }
    std::string GetControlText(int nID) const override
    {
        const auto it = m_texts.find(nID);
        return it == m_texts.end() ? std::string() : it->second;
    }
    bool ChooseFile(const CFileChoice& choice, std::string& strPath) override
    {
        m_choices.push_back(choice);
        std::optional<std::string> answer;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        if (!answer)
            return false;
        strPath = *answer;
        return true;
    }
    bool ConfirmOverwrite(const std::string& strTitle, const std::string& strPath,
                          const std::string& strQuestion = std::string()) override
    {
        m_questions.emplace_back(strTitle, strPath);
        m_questionTexts.push_back(strQuestion);
        m_textsAtQuestions.push_back(m_texts);
        bool bYes = false;
        if (!m_replies.empty()) {
            bYes = m_replies.front();
            m_replies.pop_front();
        }
        return bYes;
    }
    std::string GetProfileString(const std::string& strSection, const std::string& strEntry) const override
    {
        const auto it = m_profile.find(strSection + "/" + strEntry);
        return it == m_profile.end() ? std::string() : it->second;
    }
    void WriteProfileString(const std::string& strSection, const std::string& strEntry,
                            const std::string& strValue) override
    {
        m_profile[strSection + "/" + strEntry] = strValue;
    }
    bool GetControlSize(int, int& nWidth, int& nHeight) const override
    {
        nWidth = m_nControlWidth;
        nHeight = m_nControlHeight;
        return true;
    }
    void SetRoutePicture(int nID, const CRoutePicture* pPicture) override
    {
        m_pictures[nID] = pPicture ? std::optional<CRoutePicture>(*pPicture) : std::nullopt;
        ++m_nPicturesSet;
    }
    void SetWaypointRows(int nID, const std::vector<CWaypointRow>& rows) override
    {
        m_rows[nID] = rows;
        ++m_nRowsSet;
    }
    void SetRouteMark(int nID, int nWaypoint) override { m_marks[nID] = nWaypoint; }
    void SetClientSize(int nWidth, int nHeight) override { m_clientSize = {nWidth, nHeight}; }
    void EnableControl(int nID, bool bEnable) override { m_enabled[nID] = bEnable; }
    bool ShowInFolder(const std::string& strPath) override
    {
        m_shownInFolder.push_back(strPath);
        return true;
    }
    void SetIcon(int nIconID) override { m_nIcon = nIconID; }
    void DragAcceptFiles() override { m_bAcceptsFiles = true; }
    void EndDialog(int nResult) override { m_nEndResult = nResult; }
    void ShowProgress(int nDone, int nTotal) override { m_progress.emplace_back(nDone, nTotal); }
    void ShowResultLines(int nID, const std::vector<std::string>& lines) override { m_resultLines[nID] = lines; }
    void PostTask(std::function<void()> fnTask) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_taskMutex);
            m_tasks.push_back(std::move(fnTask));
        }
        m_taskPosted.notify_all();
        if (m_fnAfterPost)
            m_fnAfterPost();  // on the thread that posted
    }
    std::function<void()> m_fnAfterPost;  // run after each task is posted, on the posting thread

    // The first task posted and not yet taken, waiting for one to come;
    // empty when none came within the timeout, which only guards against a
    // hang and measures nothing.
    std::function<void()> TakePostedTask(std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> lock(m_taskMutex);
        if (!m_taskPosted.wait_for(lock, timeout, [this] { return !m_tasks.empty(); }))
            return {};
        std::function<void()> fnTask = std::move(m_tasks.front());
        m_tasks.pop_front();
        return fnTask;
    }
    // Takes the first posted task, as TakePostedTask, and runs it; false when none came.
    bool RunPostedTask()
    {
        const std::function<void()> fnTask = TakePostedTask();
        if (!fnTask)
            return false;
        fnTask();
        return true;
    }
    // How many posted tasks wait, without waiting for more.
    std::size_t PostedTasks()
    {
        const std::lock_guard<std::mutex> lock(m_taskMutex);
        return m_tasks.size();
    }

    std::map<int, std::string> m_texts;
    std::vector<CFileChoice> m_choices;                          // file dialogs run, in order
    std::deque<std::optional<std::string>> m_answers;            // next file dialogs: a path, or nullopt to cancel
    std::vector<std::pair<std::string, std::string>> m_questions;  // overwrite questions: title, path
    std::vector<std::string> m_questionTexts;                    // what each asked; empty: the save dialog's question
    std::vector<std::map<int, std::string>> m_textsAtQuestions;  // what the lines showed while each was asked
    std::deque<bool> m_replies;                                  // next overwrite questions: Yes; none left: No
    std::map<std::string, std::string> m_profile;                // "Section/Entry" -> value
    std::map<int, std::optional<CRoutePicture>> m_pictures;     // the picture each control shows; nullopt: none
    int m_nPicturesSet = 0;                                      // how often a picture was handed over
    std::map<int, std::vector<CWaypointRow>> m_rows;             // the rows each list shows
    int m_nRowsSet = 0;                                          // how often rows were handed over
    std::map<int, int> m_marks;                                  // the waypoint each picture marks; -1: none
    std::optional<std::pair<int, int>> m_clientSize;             // the size asked for with SetClientSize
    int m_nControlWidth = 600;                                   // what GetControlSize tells
    int m_nControlHeight = 160;
    std::map<int, bool> m_enabled;                               // each control enabled or not, as last set
    std::vector<std::string> m_shownInFolder;                    // files shown in their folders, in order
    int m_nIcon = 0;
    bool m_bAcceptsFiles = false;
    std::optional<int> m_nEndResult;
    std::vector<std::pair<int, int>> m_progress;                 // each ShowProgress: done, total
    std::map<int, std::vector<std::string>> m_resultLines;      // the lines each picture's place shows

private:
    std::mutex m_taskMutex;
    std::condition_variable m_taskPosted;
    std::deque<std::function<void()>> m_tasks;
};
