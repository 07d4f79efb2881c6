#pragma once

#include <csignal>
#include <string>

// While a temporary file of ours exists, SIGINT, SIGTERM and SIGHUP remove it
// before they do what they did before (end the program, as a rule); a signal
// ignored when we started (nohup) stays ignored. While an object of this
// class lives, SIGXFSZ and SIGPIPE are ignored, so a file-size limit or a
// closed pipe is a write error rather than the end of the program.
//
// The handler runs on any thread and uses only what was set up before it was
// installed or before the file was armed: lock-free atomics and buffers that
// do not change while it may read them. The other handled signals wait while
// it runs, so a second Ctrl+C cannot cut its cleanup short.
//
// Block() makes the handled signals wait; a rewrite in place runs blocked and
// checks Pending() to stop early, then Unblock() delivers what waited.
class CTempFileSignals {
public:
    CTempFileSignals();   // installs the handlers
    ~CTempFileSignals();  // disarms, puts back what was there, delivers what waited
    CTempFileSignals(const CTempFileSignals&) = delete;
    CTempFileSignals& operator=(const CTempFileSignals&) = delete;

    void Block();
    void Unblock();
    bool Pending() const;

    // The temporary file strName in the folder open as nFolder (strFolder, for
    // the message when it cannot be removed). Call with signals blocked, just
    // after the file was created.
    void Arm(int nFolder, const std::string& strFolder, const std::string& strName);
    // The file is gone or renamed: the handler leaves the name alone.
    void Disarm();

private:
    std::string m_strCleanupMessage;  // read by the handler while armed
    bool m_bBlocked = false;
    sigset_t m_previousMask{};  // the thread's mask before Block()
};
