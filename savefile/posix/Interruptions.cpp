// Signals that end the program while an output is saved: the temporary file
// they remove first, and the signals that wait meanwhile.

#include "savefile/posix/Interruptions.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "text/SystemError.h"
#include "text/TerminalText.h"

namespace {

// Signals whose default action ends the program and that come from outside:
// faults (SIGSEGV, SIGBUS, ...) and SIGTRAP and SIGSYS are another matter.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
                                  SIGSTKFLT,
#endif
};
constexpr int kIgnoredSignals[] = {SIGXFSZ, SIGPIPE};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free
              && std::atomic<const char*>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free);

// Each previous disposition is stored before our handler replaces it, and is
// what the handler puts back before it raises the signal again.
struct sigaction g_previous[NSIG];
std::atomic<bool> g_bInstalled[NSIG];

// The armed temporary file: a name (".routemill-" and a short suffix) in a
// folder descriptor; both are set before g_bArmed and left alone while it is.
std::atomic<bool> g_bArmed{false};
std::atomic<int> g_nTempFolder{-1};
char g_szTempName[64];
std::atomic<const char*> g_pszCleanupMessage{nullptr};
std::atomic<std::size_t> g_nCleanupMessageLength{0};

// While a thread has the signals blocked (a rewrite in place, a temporary
// file made or removed), a signal delivered to another thread of the
// process (a dialog's toolkit threads keep them unblocked) is recorded
// rather than acted on: the blocked thread sees it as pending, restores what
// it must, and delivers it when it unblocks.
std::atomic<int> g_nBlockedSpans{0};
std::atomic<int> g_nRecordedSignal{0};

// The ending signals, real-time ones included (their default ends the program too).
template <typename Each>
void ForEachEndingSignal(Each each)
{
    for (int nSignal : kEndingSignals)
        each(nSignal);
    for (int nSignal = SIGRTMIN; nSignal <= SIGRTMAX; ++nSignal)
        each(nSignal);
}

sigset_t EndingSet()
{
    sigset_t set;
    sigemptyset(&set);
    ForEachEndingSignal([&set](int nSignal) { sigaddset(&set, nSignal); });
    return set;
}

extern "C" void OnEndingSignal(int nSignal)
{
    const int nSavedErrno = errno;
    if (g_nBlockedSpans.load() > 0) {
        int nNone = 0;
        g_nRecordedSignal.compare_exchange_strong(nNone, nSignal);
        errno = nSavedErrno;
        return;
    }
    if (g_bArmed.exchange(false)) {
        int nResult;
        do
            nResult = ::unlinkat(g_nTempFolder.load(), g_szTempName, 0);
        while (nResult != 0 && errno == EINTR);
        if (nResult != 0 && errno != ENOENT) {
            [[maybe_unused]] const ssize_t n =
                ::write(STDERR_FILENO, g_pszCleanupMessage.load(), g_nCleanupMessageLength.load());
        }
    }
    // Then what the signal did before: end the program. It is blocked while
    // we run, so it is delivered to that disposition on return.
    if (nSignal > 0 && nSignal < NSIG && g_bInstalled[nSignal].exchange(false))
        ::sigaction(nSignal, &g_previous[nSignal], nullptr);
    ::raise(nSignal);
    errno = nSavedErrno;
}

struct sigaction g_previousIgnored[std::size(kIgnoredSignals)];

}  // namespace

CInterruptions::CInterruptions()
{
    ::pthread_sigmask(SIG_BLOCK, nullptr, &m_inherited);
    // The handlers go in once, for the life of the process: one that finds
    // nothing armed ends the program as the default would, and putting them
    // in and back for every output made a batch spend most of its system
    // calls on signal dispositions.
    static bool s_bHandlersInstalled = false;
    if (!std::exchange(s_bHandlersInstalled, true)) {
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        action.sa_mask = EndingSet();  // one handler at a time
        ForEachEndingSignal([&action](int nSignal) {
            // Only a signal that would end the program: one ignored (nohup) or
            // handled by someone else is theirs.
            if (::sigaction(nSignal, nullptr, &g_previous[nSignal]) != 0 || g_previous[nSignal].sa_handler != SIG_DFL
                || (g_previous[nSignal].sa_flags & SA_SIGINFO))
                return;
            g_bInstalled[nSignal].store(true);
            if (::sigaction(nSignal, &action, nullptr) != 0)
                g_bInstalled[nSignal].store(false);
        });
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
        ::sigaction(kIgnoredSignals[i], &ignore, &g_previousIgnored[i]);
}

CInterruptions::~CInterruptions()
{
    Disarm();
    for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
        ::sigaction(kIgnoredSignals[i], &g_previousIgnored[i], nullptr);
    // What waited while blocked is delivered now: with nothing armed, it
    // ends the program as it would have before we came.
    Unblock();
}

void CInterruptions::Block()
{
    if (m_bBlocked)
        return;
    ++g_nBlockedSpans;
    const sigset_t set = EndingSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previousMask);
    m_bBlocked = true;
}

void CInterruptions::Unblock()
{
    if (!m_bBlocked)
        return;
    m_bBlocked = false;
    ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    // A signal another thread recorded meanwhile is delivered here, now that
    // what it would have cut short is done.
    if (--g_nBlockedSpans == 0) {
        if (const int nSignal = g_nRecordedSignal.exchange(0); nSignal != 0)
            ::raise(nSignal);
    }
}

bool CInterruptions::Pending() const
{
    if (g_nRecordedSignal.load() != 0)
        return true;
    sigset_t pending;
    if (::sigpending(&pending) != 0)
        return false;
    bool bPending = false;
    ForEachEndingSignal([&](int nSignal) {
        // One the caller blocks waits for the caller, not for us.
        if (sigismember(&pending, nSignal) == 1 && sigismember(&m_inherited, nSignal) != 1)
            bPending = true;
    });
    return bPending;
}

void CInterruptions::Arm(int nFolder, const std::string& strName, const std::string& strPath)
{
    Disarm();
    if (strName.size() >= sizeof g_szTempName)
        return;  // our names are short; a longer one is never armed
    std::memcpy(g_szTempName, strName.c_str(), strName.size() + 1);
    g_nTempFolder.store(nFolder);
    m_strCleanupMessage = std::string(program_invocation_short_name) + ": could not remove the temporary file "
        + TerminalText(strPath) + "\n";
    g_pszCleanupMessage.store(m_strCleanupMessage.c_str());
    g_nCleanupMessageLength.store(m_strCleanupMessage.size());
    g_bArmed.store(true);
}

void CInterruptions::Disarm()
{
    g_bArmed.store(false);
}
