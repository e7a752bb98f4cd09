#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/UserDefaults.h"
#include "Util/Log.h"
#include "kit/TempDir.h"

namespace {

// The built game, run headless (by default for far longer than the test
// waits), with its output in a pipe. `settings` are NAME=VALUE entries that
// replace the environment's own; `arguments` follow the program's name.
class RunningGame {
public:
    explicit RunningGame(const std::string &documents, const std::vector<std::string> &settings = {},
                         std::vector<std::string> arguments = {}) {
        // Everything the child needs is made before the fork: it only execs.
        std::vector<std::string> env = {"TOLVANE_HEADLESS=1", "TOLVANE_DOCUMENTS=" + documents};
        bool passes = false;
        for (const std::string &setting : settings) {
            env.push_back(setting);
            passes = passes || setting.rfind("TOLVANE_HEADLESS_PASSES=", 0) == 0;
        }
        if (!passes) env.push_back("TOLVANE_HEADLESS_PASSES=1000000");
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string &setting : settings) replaced = replaced || setting.rfind(name, 0) == 0;
            if (entry.rfind("TOLVANE_HEADLESS", 0) != 0 && entry.rfind("TOLVANE_DOCUMENTS=", 0) != 0 &&
                entry.rfind("TOLVANE_DEBUG=", 0) != 0 && !replaced)
                env.push_back(entry);
        }
        std::vector<char *> envp;
        for (std::string &entry : env) envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        char program[] = TOLVANE_EXECUTABLE;
        std::vector<char *> argv = {program};
        for (std::string &argument : arguments) argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            execve(program, argv.data(), envp.data());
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

    // Reads output until a whole line has come, or the bound passes.
    bool WaitForLine(std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (mText.find('\n') == std::string::npos) {
            if (!ReadSome(end)) return false;
        }
        return true;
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
        // With the trace on, a line out means the game is under way, its
        // handlers in place.
        RunningGame game(documents.Path(), {"TOLVANE_DEBUG=1"});
        ASSERT_TRUE(game.Started());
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

// The same level1 ride twice, on the same fixed input (a seeded random play,
// which taps the loading screen away): by default it prints no trace line,
// only faults if any; with --verbose it prints the trace.
TEST(Main, ARidePrintsTraceLinesOnlyWhenAsked) {
    testkit::TempDir content;
    std::error_code error;
    std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream(content.File("TolvaneGame.lua"), std::ios::app) << "\nStartLevel = \"level1\"\n";
    // Both at once: their output is small enough to wait in its pipe.
    testkit::TempDir documents[2];
    std::unique_ptr<RunningGame> games[2];
    for (int verbose = 0; verbose < 2; ++verbose)
        games[verbose].reset(new RunningGame(
            documents[verbose].Path(),
            {"TOLVANE_DATA=" + content.Path(), "TOLVANE_HEADLESS_PASSES=200", "TOLVANE_HEADLESS_RANDOM=7"},
            verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{}));
    std::string printed[2];
    for (int verbose = 0; verbose < 2; ++verbose) {
        RunningGame &game = *games[verbose];
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.WaitForEnd(std::chrono::seconds(600))) << game.Text();
        EXPECT_TRUE(WIFEXITED(game.Status()) && WEXITSTATUS(game.Status()) == 0) << game.Text();
        printed[verbose] = game.Text();
    }
    std::istringstream quiet(printed[0]);
    for (std::string line; std::getline(quiet, line);)
        EXPECT_TRUE(LogLineReportsFault(line.c_str())) << "a trace line by default: " << line;
    for (const char *trace : {"LuaVM: Loading 'LevelMain'", "Player damage multiplier is", "Trigger::OnFrameTick: "})
        EXPECT_NE(printed[1].find(trace), std::string::npos) << trace << " is missing from\n" << printed[1];
}
