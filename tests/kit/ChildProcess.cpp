/*
 * Runs a program or a function in a forked child and gathers what it prints through a pipe. Both
 * constructors leave the child's id in mPid and the pipe's read end in mOut; WaitFor and
 * WaitForEnd then pull output into mText through ReadSome. WaitForEnd also reaps the child, and
 * the destructor kills and reaps one that is still unreaped.
 */
#include "kit/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testkit {

namespace {

void WriteAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &env,
                           const std::vector<std::string> &dropped, const std::vector<std::string> &arguments) {
    // Everything the child needs is made before the fork: it only execs.
    std::vector<std::string> entries = env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        // rfind at position 0 matches only the start, so a prefix "FOO" drops both FOO=1 and
        // FOOBAR=2, while "FOO=" drops just the first.
        for (const std::string &prefix : dropped) drop = drop || entry.rfind(prefix, 0) == 0;
        if (!drop) entries.push_back(entry);
    }
    std::vector<char *> envp;
    // These pointers lead into the strings of entries, so entries must not change after this.
    for (std::string &entry : entries) envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    mPid = fork();
    if (mPid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; _exit leaves the exit handlers and stdio buffers copied
        // from the parent alone.
        _exit(127);
    }
    // The parent's write end must go, or read would never report the end of the output.
    close(fds[1]);
    mOut = fds[0];
}

ChildProcess::ChildProcess(const std::function<std::string()> &report) {
    int fds[2];
    if (pipe(fds) != 0) return;
    mPid = fork();
    if (mPid == 0) {
        close(fds[0]);
        WriteAll(fds[1], report());
        _exit(0);
    }
    close(fds[1]);
    mOut = fds[0];
}

ChildProcess::~ChildProcess() {
    if (mPid > 0 && !mEnded) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    if (mOut >= 0) close(mOut);
}

bool ChildProcess::WaitFor(const std::string &text, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (mText.find(text) == std::string::npos) {
        if (!ReadSome(end)) return false;
    }
    return true;
}

bool ChildProcess::WaitForEnd(std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    // Stops at the end of the output or at the bound. A child can close its output before it
    // exits, so its end is asked for separately below, every 10 ms.
    while (ReadSome(end)) {
    }
    for (;;) {
        rusage usage{};
        const pid_t got = wait4(mPid, &mStatus, WNOHANG, &usage);
        if (got == mPid) {
            mPeakKb = long(usage.ru_maxrss);
            return mEnded = true;
        }
        if (std::chrono::steady_clock::now() >= end) return false;
        usleep(10000);
    }
}

bool ChildProcess::ReadSome(std::chrono::steady_clock::time_point end) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds, so 0.9 ms counts as passed.
    if (left.count() <= 0 || mOut < 0) return false;
    pollfd p{mOut, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(mOut, buffer, sizeof buffer);
    if (n <= 0) return false;
    mText.append(buffer, size_t(n));
    return true;
}

std::string ReportWithin(int seconds, const std::function<std::string()> &report) {
    ChildProcess child(report);
    if (!child.Started()) return "<did not start>";
    if (!child.WaitForEnd(std::chrono::seconds(seconds)))
        return "<did not end within " + std::to_string(seconds) + " s>";
    return child.Text();
}

}  // namespace testkit
