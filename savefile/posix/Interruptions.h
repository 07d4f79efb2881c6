#pragma once

#include <csignal>
#include <string>

// What interrupts an output being saved on POSIX: signals, and the temporary
// file (TempFile) they remove before the program ends.
//
// CInterruptions: while a temporary file of ours exists, every signal whose
// default action ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF and the others)
// removes it, then ends the program as it would have. The handlers are put in
// by the first CInterruptions and stay: with no file armed they end the program
// at once, as the default would. A signal that someone
// else handles or that was ignored when we started (nohup) is left alone: it
// does not end the program. A signal the caller kept blocked when we started,
// even one already waiting, is not an interruption of ours. While the object
// lives, SIGXFSZ and SIGPIPE are ignored, so a file-size limit or a closed
// pipe is a write error rather than the end of the program.
//
// The handler runs on any thread and uses only what was set up before it was
// installed or before the file was armed: lock-free atomics and buffers that
// do not change while it may read them. The other handled signals wait while
// it runs, so a second Ctrl+C cannot cut its cleanup short.
//
// Block() makes the handled signals wait; a rewrite in place runs blocked and
// checks Pending() to stop early, then Unblock() delivers what waited. In a
// program of several threads (the dialog's toolkit starts its own), a signal
// the kernel hands to another thread meanwhile is recorded by the handler
// there and waits the same way: pending for the blocked thread, delivered by
// its Unblock().
class CInterruptions {
public:
    CInterruptions();   // installs the handlers, the first time
    ~CInterruptions();  // disarms, delivers what waited
    CInterruptions(const CInterruptions&) = delete;
    CInterruptions& operator=(const CInterruptions&) = delete;

    void Block();
    void Unblock();
    // A handled signal arrived while blocked, since we started.
    bool Pending() const;

    // The temporary file strName in the folder open as nFolder (strPath names
    // it in the message when it cannot be removed). Call with signals
    // blocked, just after the file was created.
    void Arm(int nFolder, const std::string& strName, const std::string& strPath);
    // The file is gone or renamed: the handler leaves the name alone.
    void Disarm();

private:
    std::string m_strCleanupMessage;  // read by the handler while armed
    bool m_bBlocked = false;
    sigset_t m_previousMask{};  // the thread's mask before Block()
    sigset_t m_inherited{};     // the mask when we started
};
