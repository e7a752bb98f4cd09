#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Target/desktop/UserDefaults.h"
#include "kit/TempDir.h"

namespace {

// The built game, run headless for far longer than the test waits (or, given
// a display, in its window), with its output in a pipe.
class RunningGame {
public:
    explicit RunningGame(const std::string &documents, const std::string &display = std::string()) {
        // Everything the child needs is made before the fork: it only execs.
        std::vector<std::string> env = {"TOLVANE_DOCUMENTS=" + documents};
        if (display.empty()) {
            env.push_back("TOLVANE_HEADLESS=1");
            env.push_back("TOLVANE_HEADLESS_PASSES=1000000");
        } else {
            env.push_back("DISPLAY=" + display);
            env.push_back("SDL_VIDEODRIVER=x11");
        }
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("TOLVANE_HEADLESS", 0) != 0 && entry.rfind("TOLVANE_DOCUMENTS=", 0) != 0 &&
                entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char *> envp;
        for (std::string &entry : env) envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        char program[] = TOLVANE_EXECUTABLE;
        char *argv[] = {program, nullptr};
        int fds[2];
        if (pipe(fds) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            execve(program, argv, envp.data());
            _exit(127);
        }
        close(fds[1]);
        mOut = fds[0];
    }
    ~RunningGame() {
        if (mPid > 0 && !mEnded) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0) close(mOut);
    }
    bool Started() const { return mPid > 0 && mOut >= 0; }
    pid_t Pid() const { return mPid; }

    // Reads output until a whole line has come (one holding `text`, when
    // given), or the bound passes.
    bool WaitForLine(std::chrono::seconds bound, const std::string &text = std::string()) {
        const auto end = std::chrono::steady_clock::now() + bound;
        for (;;) {
            const size_t at = mText.find(text);
            if (at != std::string::npos && mText.find('\n', at) != std::string::npos) return true;
            if (!ReadSome(end)) return false;
        }
    }
    // Drains the output until the process has ended, or the bound passes;
    // the wait status is kept.
    bool WaitForEnd(std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (ReadSome(end)) {
        }
        for (;;) {
            const pid_t got = waitpid(mPid, &mStatus, WNOHANG);
            if (got == mPid) return mEnded = true;
            if (std::chrono::steady_clock::now() >= end) return false;
            usleep(10000);
        }
    }
    int Status() const { return mStatus; }
    const std::string &Text() const { return mText; }

private:
    // False at the end of the output or when the bound has passed.
    bool ReadSome(std::chrono::steady_clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{mOut, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(mOut, buffer, sizeof buffer);
        if (n <= 0) return false;
        mText.append(buffer, size_t(n));
        return true;
    }

    pid_t mPid = -1;
    int mOut = -1;
    int mStatus = 0;
    bool mEnded = false;
    std::string mText;
};

}  // namespace

TEST(Main, TerminationSignalsEndAHeadlessRunAsClosingTheWindowDoes) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        testkit::TempDir documents;
        RunningGame game(documents.Path());
        ASSERT_TRUE(game.Started());
        // A line out means the game is under way, its handlers in place.
        ASSERT_TRUE(game.WaitForLine(std::chrono::seconds(120))) << game.Text();
        ASSERT_EQ(kill(game.Pid(), sig), 0);
        // A run of a million passes would take many minutes; told to end it
        // ends in well under this bound.
        ASSERT_TRUE(game.WaitForEnd(std::chrono::seconds(30))) << game.Text();
        const int status = game.Status();
        const bool clean = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + sig);
        const bool byTheSignal = WIFSIGNALED(status) && WTERMSIG(status) == sig;
        EXPECT_TRUE(clean || byTheSignal) << status << "\n" << game.Text();
        // The settings it kept are whole.
        std::ifstream in(documents.File(UserDefaults::kFileName));
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            UserDefaultValue::Dictionary values;
            EXPECT_TRUE(UserDefaults::Parse(text.str(), values)) << text.str();
        }
    }
}

namespace {

// A virtual X server of its own, on a display number it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its number once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) mName = ":" + number;
    }
    ~VirtualDisplay() { End(); }
    const std::string &Name() const { return mName; }
    void End() {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }

private:
    pid_t mPid = -1;
    std::string mName;
};

bool XvfbInstalled() { return system("command -v Xvfb >/dev/null 2>&1") == 0; }

}  // namespace

// The X server ends under the running game: the game ends as when its window
// is closed (its settings kept, status 0), without the heap damage of a
// process ended from inside Xlib while the drawing thread runs.
TEST(Main, ADisplayThatGoesAwayEndsTheGameAsClosingTheWindowDoes) {
    if (!XvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    // Once the menu is up, and again while a frame of it is being made.
    for (int settleMs : {0, 350}) {
        SCOPED_TRACE(settleMs);
        testkit::TempDir documents;
        VirtualDisplay display;
        ASSERT_FALSE(display.Name().empty()) << "the virtual display did not start";
        RunningGame game(documents.Path(), display.Name());
        ASSERT_TRUE(game.Started());
        // The menu's level has loaded: the window shows frames.
        ASSERT_TRUE(game.WaitForLine(std::chrono::seconds(180), "Player damage multiplier")) << game.Text();
        usleep(useconds_t(settleMs) * 1000);
        display.End();
        ASSERT_TRUE(game.WaitForEnd(std::chrono::seconds(60))) << game.Text();
        const int status = game.Status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << game.Text();
        EXPECT_NE(game.Text().find("ERROR: the display went away"), std::string::npos) << game.Text();
        for (const char *fault : {"Sanitizer", "runtime error", "malloc", "free()", "corrupt"})
            EXPECT_EQ(game.Text().find(fault), std::string::npos) << fault << "\n" << game.Text();
    }
}
