#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/Dialog.h"

// A window system without a display: remembers what the dialog pushed and
// asked for, and answers file dialogs from a queue.
class CFakeDialogHost : public IDialogHost {
public:
    void SetControlText(int nID, const std::string& strText) override
    {
        m_texts[nID] = strText;
        ++m_nPushes;
    }
    std::string GetControlText(int nID) const override
    {
        const auto it = m_texts.find(nID);
        return it == m_texts.end() ? std::string() : it->second;
    }
    bool ChooseFile(const CFileChoice& choice, std::string& strPath) override
    {
        m_choices.push_back(choice);
        if (m_answers.empty() || !m_answers.front()) {
            if (!m_answers.empty())
                m_answers.pop_front();
            return false;
        }
        strPath = *m_answers.front();
        m_answers.pop_front();
        return true;
    }
    void SetIcon(int nIconID) override { m_nIcon = nIconID; }
    void DragAcceptFiles() override { m_bAcceptsFiles = true; }
    void EndDialog(int nResult) override { m_nEndResult = nResult; }

    std::map<int, std::string> m_texts;
    int m_nPushes = 0;                                  // SetControlText calls
    std::vector<CFileChoice> m_choices;                 // file dialogs run, in order
    std::deque<std::optional<std::string>> m_answers;   // next file dialogs: a path, or nullopt to cancel
    int m_nIcon = 0;
    bool m_bAcceptsFiles = false;
    std::optional<int> m_nEndResult;
};
