#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

// A child process whose standard output and error come back through a pipe:
// a program run with an environment of its own, or a function run in a
// fork whose result is what it prints. Killed when it is let go unfinished.
class ChildProcess {
public:
    // Runs program (with arguments after its name) with env first, then this
    // process's environment less the entries whose names start with one of
    // dropped.
    ChildProcess(const std::string &program, const std::vector<std::string> &env,
                 const std::vector<std::string> &dropped, const std::vector<std::string> &arguments = {});
    // Runs report in a fork; what it returns is the child's output.
    explicit ChildProcess(const std::function<std::string()> &report);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool Started() const { return mPid > 0 && mOut >= 0; }
    pid_t Pid() const { return mPid; }

    // Reads output until text has come (a whole line for "\n"), it ends, or the bound passes.
    bool WaitFor(const std::string &text, std::chrono::milliseconds bound);
    bool WaitForLine(std::chrono::milliseconds bound) { return WaitFor("\n", bound); }
    // Drains the output until the process has ended, or the bound passes;
    // the wait status is kept. False (the child still running) past the bound.
    bool WaitForEnd(std::chrono::milliseconds bound);
    int Status() const { return mStatus; }
    // The ended process's peak resident memory, in kilobytes (0 before).
    long PeakKb() const { return mPeakKb; }
    const std::string &Text() const { return mText; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point end);

    pid_t mPid = -1;
    int mOut = -1;
    int mStatus = 0;
    long mPeakKb = 0;
    bool mEnded = false;
    std::string mText;
};

// The output of report run in a fork, or "<did not end within N s>" when it
// had to be killed: code that hangs fails its test instead of the suite.
std::string ReportWithin(int seconds, const std::function<std::string()> &report);

}  // namespace testkit
