// How long a dialog program takes from its start until its window is on the
// screen: mapped, painted for the first time, and settled (drawn for the last
// time before QUIET milliseconds without drawing, default 250: what is drawn
// after the first paint, such as a picture made once the window shows, is
// there by then). Runs each command RUNS times, in turns (one run of each,
// then again), so that a machine that is busier for a while slows each of
// them alike, and prints the median and the spread of each and the ratio of
// its median time to first paint to that of each of the first REFERENCES
// commands (default 1):
//
//   routemill_startup_time [-n RUNS] [-w WARMUPS] [-t SECONDS] [-q QUIET] [-r REFERENCES]
//                          NAME PROGRAM [ARG...] [-- NAME PROGRAM [ARG...]]...
//
// Run it on a display of its own (scripts/with-display), with nothing else
// mapping windows there. The program is started with posix_spawnp; its window
// is the top-level window whose _NET_WM_PID is the program's process id.
// "Mapped" is the MapNotify on the root window of that window or of the
// window manager's frame around it; "painted" is the first DAMAGE event on the
// window itself (the program's first drawing into it), "settled" the last.
// Then the program is killed, and the next run waits until its frame has gone.
// "cpu" is the processor time the program used, which a busy machine changes
// less than the times on the clock.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/damage.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct CCommand {
    std::string strName;
    std::vector<std::string> arguments;  // the program, then its arguments
    std::vector<double> mapped, painted, settled, cpu;  // milliseconds, one per run
};

struct CRun {
    double dMapped = 0, dPainted = 0, dSettled = 0;
    double dCpu = 0;  // user and system time of the program, all its threads
};

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> Reply(T* pReply)
{
    return XcbReply<T>(pReply, &std::free);
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The value at share q (0..1) of sorted values, between neighbours linearly.
double Quantile(const std::vector<double>& sorted, double q)
{
    const double dPosition = q * static_cast<double>(sorted.size() - 1);
    const auto nBelow = static_cast<std::size_t>(dPosition);
    if (nBelow + 1 >= sorted.size())
        return sorted.back();
    return sorted[nBelow] + (dPosition - static_cast<double>(nBelow)) * (sorted[nBelow + 1] - sorted[nBelow]);
}

class CDisplay {
public:
    bool Open()
    {
        m_pConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_pConnection)) {
            const char* pszDisplay = std::getenv("DISPLAY");
            std::fprintf(stderr, "routemill_startup_time: cannot open the display %s\n",
                         pszDisplay && *pszDisplay ? pszDisplay : "(DISPLAY is not set)");
            return false;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data->root;
        const xcb_query_extension_reply_t* pDamage = xcb_get_extension_data(m_pConnection, &xcb_damage_id);
        if (!pDamage || !pDamage->present) {
            std::fprintf(stderr, "routemill_startup_time: the display has no DAMAGE extension\n");
            return false;
        }
        m_nDamageEvent = pDamage->first_event + XCB_DAMAGE_NOTIFY;
        // The extension must be told the version its client speaks before use.
        std::free(xcb_damage_query_version_reply(m_pConnection, xcb_damage_query_version(m_pConnection, 1, 1), nullptr));
        const char szPid[] = "_NET_WM_PID";
        auto pAtom = Reply(xcb_intern_atom_reply(
            m_pConnection, xcb_intern_atom(m_pConnection, 0, sizeof szPid - 1, szPid), nullptr));
        if (!pAtom)
            return false;
        m_pidAtom = pAtom->atom;
        WaitForWindowManager();
        // Windows made, mapped and destroyed at the top level, frames included.
        const std::uint32_t nMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_pConnection, m_root, XCB_CW_EVENT_MASK, &nMask);
        xcb_flush(m_pConnection);
        return true;
    }

    ~CDisplay()
    {
        if (m_pConnection)
            xcb_disconnect(m_pConnection);
    }

    // One run: starts the program, returns the times, kills it. Nothing when
    // it ended, could not start or showed nothing within the time allowed.
    std::optional<CRun> Time(const CCommand& command, double dTimeoutSeconds, double dQuietMilliseconds)
    {
        std::vector<char*> argv;
        for (const std::string& strArgument : command.arguments)
            argv.push_back(const_cast<char*>(strArgument.c_str()));
        argv.push_back(nullptr);

        // Its output is kept aside and shown only when the run fails.
        std::FILE* pLog = std::tmpfile();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (pLog) {
            posix_spawn_file_actions_adddup2(&actions, fileno(pLog), STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, fileno(pLog), STDERR_FILENO);
        }
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        const int nError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (nError != 0) {
            std::fprintf(stderr, "routemill_startup_time: cannot start %s: %s\n", argv[0], std::strerror(nError));
            if (pLog)
                std::fclose(pLog);
            return std::nullopt;
        }

        std::optional<CRun> run = WaitForPaint(pid, start, dTimeoutSeconds, dQuietMilliseconds);
        int nStatus = 0;
        rusage usage{};
        if (wait4(pid, &nStatus, WNOHANG, &usage) == 0) {
            kill(pid, SIGKILL);
            wait4(pid, &nStatus, 0, &usage);
        } else if (!run) {
            std::fprintf(stderr, "routemill_startup_time: %s ended (%s %d) before its window was painted\n",
                         command.strName.c_str(), WIFEXITED(nStatus) ? "status" : "signal",
                         WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : WTERMSIG(nStatus));
        }
        if (!run && pLog) {
            std::rewind(pLog);
            char szLine[512];
            while (std::fgets(szLine, sizeof szLine, pLog))
                std::fprintf(stderr, "  | %s", szLine);
        }
        if (pLog)
            std::fclose(pLog);
        // Idle once settled, so its whole processor time is its start's.
        if (run)
            run->dCpu = Milliseconds(std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                                     + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec));
        WaitUntilGone();
        return run;
    }

private:
    std::optional<CRun> WaitForPaint(pid_t pid, Clock::time_point start, double dTimeoutSeconds,
                                     double dQuietMilliseconds)
    {
        const Clock::time_point deadline =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dTimeoutSeconds));
        CRun run;
        bool bMapped = false, bPainted = false;
        Clock::time_point lastDrawn;
        m_shown = XCB_NONE;
        m_owned.clear();
        for (;;) {
            while (xcb_generic_event_t* pEvent = xcb_poll_for_event(m_pConnection)) {
                const Clock::time_point now = Clock::now();
                const auto eventFree = Reply(pEvent);
                const std::uint8_t nType = pEvent->response_type & 0x7f;
                if (nType == XCB_CREATE_NOTIFY) {
                    // Watched from its creation on, before it can draw: which
                    // of the new windows is the program's is asked only when
                    // one of them draws.
                    const auto* pCreate = reinterpret_cast<xcb_create_notify_event_t*>(pEvent);
                    if (pCreate->parent == m_root && !pCreate->override_redirect) {
                        const xcb_damage_damage_t damage = xcb_generate_id(m_pConnection);
                        xcb_damage_create(m_pConnection, damage, pCreate->window,
                                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                        xcb_flush(m_pConnection);
                    }
                } else if (nType == XCB_MAP_NOTIFY && !bMapped) {
                    const auto* pMap = reinterpret_cast<xcb_map_notify_event_t*>(pEvent);
                    if (!pMap->override_redirect && HoldsWindowOf(pMap->window, pid, 2)) {
                        run.dMapped = Milliseconds(now - start);
                        bMapped = true;
                        m_shown = pMap->window;
                    }
                } else if (nType == m_nDamageEvent && bMapped) {
                    const auto* pDamage = reinterpret_cast<xcb_damage_notify_event_t*>(pEvent);
                    if (IsOwnedBy(pDamage->drawable, pid)) {
                        if (!bPainted)
                            run.dPainted = Milliseconds(now - start);
                        bPainted = true;
                        lastDrawn = now;
                        run.dSettled = Milliseconds(now - start);
                    }
                }
            }
            if (xcb_connection_has_error(m_pConnection)) {
                std::fprintf(stderr, "routemill_startup_time: the connection to the display broke\n");
                return std::nullopt;
            }
            // Ended? Left for the caller to reap and report.
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return std::nullopt;
            const Clock::time_point now = Clock::now();
            if (bPainted && Milliseconds(now - lastDrawn) >= dQuietMilliseconds)
                return run;
            if (now >= deadline) {
                std::fprintf(stderr, "routemill_startup_time: no window %s within %g s\n",
                             bMapped ? "painted" : "mapped", dTimeoutSeconds);
                return std::nullopt;
            }
            // Woken by the display at once; the short timeout only notices
            // a program that ended.
            pollfd fd{xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<double>(10, Milliseconds(deadline - now) + 1)));
        }
    }

    // A window manager that is still starting may lose a window mapped
    // meanwhile: the runs begin once it has announced itself on the root
    // window (or after a few seconds without one: windows without frames).
    void WaitForWindowManager()
    {
        const char szCheck[] = "_NET_SUPPORTING_WM_CHECK";
        auto pAtom = Reply(xcb_intern_atom_reply(
            m_pConnection, xcb_intern_atom(m_pConnection, 0, sizeof szCheck - 1, szCheck), nullptr));
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        while (pAtom) {
            auto pReply = Reply(xcb_get_property_reply(
                m_pConnection, xcb_get_property(m_pConnection, 0, m_root, pAtom->atom, XCB_ATOM_WINDOW, 0, 1),
                nullptr));
            if (pReply && xcb_get_property_value_length(pReply.get()) == 4)
                return;
            if (Clock::now() >= deadline)
                break;
            usleep(20'000);
        }
        std::fprintf(stderr, "routemill_startup_time: no window manager on this display; windows have no frames\n");
    }

    // IsWindowOf, asked once a window and run: a window draws many times.
    bool IsOwnedBy(xcb_window_t window, pid_t pid)
    {
        const auto [it, bNew] = m_owned.try_emplace(window, false);
        if (bNew)
            it->second = IsWindowOf(window, pid);
        return it->second;
    }

    // Whether window belongs to process pid by its _NET_WM_PID.
    bool IsWindowOf(xcb_window_t window, pid_t pid)
    {
        auto pReply = Reply(xcb_get_property_reply(
            m_pConnection, xcb_get_property(m_pConnection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!pReply || pReply->format != 32 || xcb_get_property_value_length(pReply.get()) != 4)
            return false;
        std::uint32_t nPid = 0;
        std::memcpy(&nPid, xcb_get_property_value(pReply.get()), sizeof nPid);
        return nPid == static_cast<std::uint32_t>(pid);
    }

    // Whether window or a window in it down to nDepth levels (a frame's)
    // belongs to process pid.
    bool HoldsWindowOf(xcb_window_t window, pid_t pid, int nDepth)
    {
        if (IsWindowOf(window, pid))
            return true;
        if (nDepth == 0)
            return false;
        auto pTree = Reply(xcb_query_tree_reply(m_pConnection, xcb_query_tree(m_pConnection, window), nullptr));
        if (!pTree)
            return false;
        const xcb_window_t* pChildren = xcb_query_tree_children(pTree.get());
        for (int i = 0; i < xcb_query_tree_children_length(pTree.get()); ++i) {
            if (HoldsWindowOf(pChildren[i], pid, nDepth - 1))
                return true;
        }
        return false;
    }

    // After a run: until the window shown (the frame, or the program's own
    // window) is destroyed, so that the next run starts on an empty screen.
    void WaitUntilGone()
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        while (m_shown != XCB_NONE && Clock::now() < deadline) {
            while (xcb_generic_event_t* pEvent = xcb_poll_for_event(m_pConnection)) {
                const auto eventFree = Reply(pEvent);
                if ((pEvent->response_type & 0x7f) == XCB_DESTROY_NOTIFY
                    && reinterpret_cast<xcb_destroy_notify_event_t*>(pEvent)->window == m_shown)
                    m_shown = XCB_NONE;
            }
            if (m_shown == XCB_NONE || xcb_connection_has_error(m_pConnection))
                break;
            pollfd fd{xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
            poll(&fd, 1, 50);
        }
        m_shown = XCB_NONE;
    }

    xcb_connection_t* m_pConnection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_pidAtom = XCB_NONE;
    std::uint8_t m_nDamageEvent = 0;
    xcb_window_t m_shown = XCB_NONE;
    std::map<xcb_window_t, bool> m_owned;  // whether each window that drew is the program's
};

bool ParseNumber(const char* pszText, double& dValue)
{
    const std::string_view text(pszText);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), dValue);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && dValue >= 0;
}

int Usage()
{
    std::fputs("usage: routemill_startup_time [-n RUNS] [-w WARMUPS] [-t SECONDS] [-q QUIET] [-r REFERENCES]"
               " NAME PROGRAM [ARG...] [-- NAME PROGRAM [ARG...]]...\n",
               stderr);
    return 64;
}

void PrintSummary(const char* pszWhat, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %s %7.1f ms (quartiles %.1f-%.1f, range %.1f-%.1f)", pszWhat, Quantile(values, 0.5),
                Quantile(values, 0.25), Quantile(values, 0.75), values.front(), values.back());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return Quantile(values, 0.5);
}

}  // namespace

int main(int argc, char** argv)
{
    double dRuns = 20, dWarmups = 2, dTimeoutSeconds = 60, dQuietMilliseconds = 250, dReferences = 1;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        const std::string_view option(argv[i]);
        double* pValue = option == "-n"   ? &dRuns
                         : option == "-w" ? &dWarmups
                         : option == "-t" ? &dTimeoutSeconds
                         : option == "-q" ? &dQuietMilliseconds
                         : option == "-r" ? &dReferences
                                          : nullptr;
        if (!pValue || !ParseNumber(argv[i + 1], *pValue))
            return Usage();
    }
    std::vector<CCommand> commands;
    while (i < argc) {
        CCommand command;
        command.strName = argv[i++];
        for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
            command.arguments.push_back(argv[i]);
        ++i;  // the "--" between commands
        if (command.arguments.empty())
            return Usage();
        commands.push_back(std::move(command));
    }
    const auto nReferences = static_cast<std::size_t>(dReferences);
    if (commands.empty() || dRuns < 1 || nReferences < 1 || nReferences > commands.size())
        return Usage();

    CDisplay display;
    if (!display.Open())
        return 1;
    const int nRuns = static_cast<int>(dRuns), nWarmups = static_cast<int>(dWarmups);
    for (int nRun = -nWarmups; nRun < nRuns; ++nRun) {
        for (CCommand& command : commands) {
            const std::optional<CRun> run = display.Time(command, dTimeoutSeconds, dQuietMilliseconds);
            if (!run) {
                std::fprintf(stderr, "routemill_startup_time: %s failed; no figures\n", command.strName.c_str());
                return 1;
            }
            if (nRun >= 0) {
                command.mapped.push_back(run->dMapped);
                command.painted.push_back(run->dPainted);
                command.settled.push_back(run->dSettled);
                command.cpu.push_back(run->dCpu);
            }
        }
    }

    std::printf("start-up of each, %d runs (median, quartiles, range); settled: drawn for the last time"
                " before %g ms without drawing\n",
                nRuns, dQuietMilliseconds);
    for (std::size_t n = 0; n < commands.size(); ++n) {
        std::printf("%s\n", commands[n].strName.c_str());
        PrintSummary("mapped ", commands[n].mapped);
        std::printf("\n");
        PrintSummary("painted", commands[n].painted);
        std::printf("\n");
        PrintSummary("settled", commands[n].settled);
        std::printf("\n");
        PrintSummary("cpu    ", commands[n].cpu);
        std::printf("\n");
        for (std::size_t nReference = 0; nReference < nReferences && nReference < n; ++nReference)
            std::printf("  %.2fx the %s (processor time %.2fx)\n",
                        Median(commands[n].painted) / Median(commands[nReference].painted),
                        commands[nReference].strName.c_str(),
                        Median(commands[n].cpu) / Median(commands[nReference].cpu));
    }
    return 0;
}
