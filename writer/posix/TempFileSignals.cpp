// Removing our temporary file when a signal ends the program.

#include "writer/posix/TempFileSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGXFSZ, SIGPIPE};
constexpr std::size_t kCount = std::size(kTerminatingSignals);

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free
              && std::atomic<const char*>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free);

// Each previous disposition is stored before our handler replaces it, and is
// what the handler puts back before it raises the signal again.
struct sigaction g_previous[kCount];
std::atomic<bool> g_bInstalled[kCount];

// The armed temporary file: a name (".routemill-" and a short suffix) in a
// folder descriptor; both are set before g_bArmed and left alone while it is.
std::atomic<bool> g_bArmed{false};
std::atomic<int> g_nTempFolder{-1};
char g_szTempName[64];
std::atomic<const char*> g_pszCleanupMessage{nullptr};
std::atomic<std::size_t> g_nCleanupMessageLength{0};

sigset_t TerminatingSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int nSignal : kTerminatingSignals)
        sigaddset(&set, nSignal);
    return set;
}

extern "C" void OnTerminatingSignal(int nSignal)
{
    const int nSavedErrno = errno;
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
    // Then whatever the signal did before: end the program, as a rule. It is
    // blocked while we run, so it is delivered to that disposition on return.
    for (std::size_t i = 0; i < kCount; ++i) {
        if (kTerminatingSignals[i] == nSignal) {
            g_bInstalled[i].store(false);
            ::sigaction(nSignal, &g_previous[i], nullptr);
        }
    }
    ::raise(nSignal);
    errno = nSavedErrno;
}

struct sigaction g_previousIgnored[std::size(kIgnoredSignals)];

}  // namespace

CTempFileSignals::CTempFileSignals()
{
    struct sigaction action {};
    action.sa_handler = OnTerminatingSignal;
    action.sa_mask = TerminatingSet();  // one handler at a time
    for (std::size_t i = 0; i < kCount; ++i) {
        if (::sigaction(kTerminatingSignals[i], nullptr, &g_previous[i]) != 0
            || g_previous[i].sa_handler == SIG_IGN)
            continue;  // ignored by whoever started us (nohup): leave it so
        g_bInstalled[i].store(true);
        if (::sigaction(kTerminatingSignals[i], &action, nullptr) != 0)
            g_bInstalled[i].store(false);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
        ::sigaction(kIgnoredSignals[i], &ignore, &g_previousIgnored[i]);
}

CTempFileSignals::~CTempFileSignals()
{
    Disarm();
    for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
        ::sigaction(kIgnoredSignals[i], &g_previousIgnored[i], nullptr);
    // The dispositions go back with the signals blocked, then what waited
    // does what it did before we came.
    Block();
    for (std::size_t i = 0; i < kCount; ++i) {
        if (g_bInstalled[i].exchange(false))
            ::sigaction(kTerminatingSignals[i], &g_previous[i], nullptr);
    }
    Unblock();
}

void CTempFileSignals::Block()
{
    if (m_bBlocked)
        return;
    const sigset_t set = TerminatingSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previousMask);
    m_bBlocked = true;
}

void CTempFileSignals::Unblock()
{
    if (!m_bBlocked)
        return;
    m_bBlocked = false;
    ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

bool CTempFileSignals::Pending() const
{
    sigset_t pending;
    if (::sigpending(&pending) != 0)
        return false;
    for (int nSignal : kTerminatingSignals) {
        if (sigismember(&pending, nSignal) == 1)
            return true;
    }
    return false;
}

void CTempFileSignals::Arm(int nFolder, const std::string& strFolder, const std::string& strName)
{
    Disarm();
    if (strName.size() >= sizeof g_szTempName)
        return;  // our names are short; a longer one is never armed
    std::memcpy(g_szTempName, strName.c_str(), strName.size() + 1);
    g_nTempFolder.store(nFolder);
    m_strCleanupMessage = std::string(program_invocation_short_name) + ": could not remove the temporary file "
        + (strFolder == "/" ? "" : strFolder) + "/" + strName + "\n";
    g_pszCleanupMessage.store(m_strCleanupMessage.c_str());
    g_nCleanupMessageLength.store(m_strCleanupMessage.size());
    g_bArmed.store(true);
}

void CTempFileSignals::Disarm()
{
    g_bArmed.store(false);
}
