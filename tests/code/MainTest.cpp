#include <gtest/gtest.h>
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
#include "kit/ChildProcess.h"
#include "kit/TempDir.h"

namespace {

// The built game, run headless for far longer than the test waits (or, given
// a display, in its window), with its output in a pipe.
class RunningGame : public testkit::ChildProcess {
public:
    explicit RunningGame(const std::string &documents, const std::string &display = std::string())
        : ChildProcess(TOLVANE_EXECUTABLE, Environment(documents, display),
                       {"TOLVANE_HEADLESS", "TOLVANE_DOCUMENTS=", "DISPLAY=", "SDL_VIDEODRIVER="}) {}

private:
    static std::vector<std::string> Environment(const std::string &documents, const std::string &display) {
        if (display.empty())
            return {"TOLVANE_HEADLESS=1", "TOLVANE_HEADLESS_PASSES=1000000", "TOLVANE_DOCUMENTS=" + documents};
        return {"TOLVANE_DOCUMENTS=" + documents, "DISPLAY=" + display, "SDL_VIDEODRIVER=x11"};
    }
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
        ASSERT_TRUE(game.WaitFor("Player damage multiplier", std::chrono::seconds(180))) << game.Text();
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
