#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/UserDefaults.h"
#include "Util/Log.h"
#include "kit/ChildProcess.h"
#include "kit/TempDir.h"

namespace {

// The built game, run headless (by default for far longer than the test
// waits) or, given a display, in its window, with its output in a pipe.
// `settings` are NAME=VALUE entries that replace the environment's own;
// `arguments` follow the program's name.
class RunningGame : public testkit::ChildProcess {
public:
    explicit RunningGame(const std::string &documents, const std::string &display = std::string(),
                         const std::vector<std::string> &settings = {}, const std::vector<std::string> &arguments = {})
        : ChildProcess(TOLVANE_EXECUTABLE, Environment(documents, display, settings), Dropped(settings), arguments) {}

private:
    static std::vector<std::string> Environment(const std::string &documents, const std::string &display,
                                                const std::vector<std::string> &settings) {
        std::vector<std::string> env = {"TOLVANE_DOCUMENTS=" + documents};
        if (display.empty()) {
            env.push_back("TOLVANE_HEADLESS=1");
            bool passes = false;
            for (const std::string &setting : settings)
                passes = passes || setting.rfind("TOLVANE_HEADLESS_PASSES=", 0) == 0;
            if (!passes) env.push_back("TOLVANE_HEADLESS_PASSES=1000000");
        } else {
            env.push_back("DISPLAY=" + display);
            env.push_back("SDL_VIDEODRIVER=x11");
        }
        env.insert(env.end(), settings.begin(), settings.end());
        return env;
    }
    static std::vector<std::string> Dropped(const std::vector<std::string> &settings) {
        std::vector<std::string> dropped = {"TOLVANE_HEADLESS", "TOLVANE_DOCUMENTS=", "TOLVANE_DEBUG=", "DISPLAY=",
                                            "SDL_VIDEODRIVER="};
        for (const std::string &setting : settings) dropped.push_back(setting.substr(0, setting.find('=') + 1));
        return dropped;
    }
};

}  // namespace

TEST(Main, TerminationSignalsEndAHeadlessRunAsClosingTheWindowDoes) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        testkit::TempDir documents;
        // With the trace on, a line out means the game is under way, its
        // handlers in place.
        RunningGame game(documents.Path(), std::string(), {"TOLVANE_DEBUG=1"});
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
        // The trace names the moment the menu's level has loaded.
        RunningGame game(documents.Path(), display.Name(), {"TOLVANE_DEBUG=1"});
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
            documents[verbose].Path(), std::string(),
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

// A shot of a headless run played for some seconds (the random player on
// the shipped content): the last frame drawn is written as it ends, however
// many passes that was, and the run ends as it should.
TEST(Main, AHeadlessShotIsWrittenWhenTheSecondsEndTheRun) {
    testkit::TempDir documents;
    const std::string shot = documents.File("shot.png");
    RunningGame game(documents.Path(), std::string(),
                     {"TOLVANE_HEADLESS_RANDOM=3", "TOLVANE_HEADLESS_SECONDS=2", "TOLVANE_HEADLESS_SHOT=" + shot});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForEnd(std::chrono::seconds(300))) << game.Text();
    EXPECT_TRUE(WIFEXITED(game.Status()) && WEXITSTATUS(game.Status()) == 0) << game.Status() << "\n" << game.Text();
    std::ifstream in(shot, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u) << game.Text();
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

namespace {

// What the built game printed on one of its two outputs and how it ended,
// the other output dropped: `only` is "1" (standard output) or "2".
struct Printed {
    bool ended = false;
    int status = 0;
    std::string text;
};

Printed RunFor(const char *only, const std::vector<std::string> &arguments, const std::vector<std::string> &settings,
               int seconds = 60) {
    const std::string drop = std::string(only) == "1" ? "2" : "1";
    std::vector<std::string> words = {"-c", "exec \"$0\" \"$@\" " + drop + ">/dev/null", TOLVANE_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> dropped = {"TOLVANE_HEADLESS", "DISPLAY=", "SDL_VIDEODRIVER=", "TOLVANE_DEBUG="};
    for (const std::string &setting : settings) dropped.push_back(setting.substr(0, setting.find('=') + 1));
    testkit::ChildProcess game("/bin/sh", settings, dropped, words);
    Printed printed;
    if (!game.Started()) return printed;
    printed.ended = game.WaitForEnd(std::chrono::seconds(seconds));
    printed.status = game.Status();
    printed.text = game.Text();
    return printed;
}

int ExitStatus(const Printed &p) { return p.ended && WIFEXITED(p.status) ? WEXITSTATUS(p.status) : -1; }

}  // namespace

// The command line a desktop program has: help and version on standard
// output with status 0, an unknown option refused in one line on standard
// error with status 2; none of them starts the game (without a display, one
// that tried to open its window would say there is none).
TEST(Main, TheCommandLineAnswersWithoutStartingTheGame) {
    testkit::TempDir documents;
    const std::vector<std::string> settings = {"TOLVANE_DOCUMENTS=" + documents.Path()};
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::vector<const char *> out;  // each on standard output
        bool errorLine;                 // one line on standard error
    } cases[] = {
        {{"--help"}, 0, {"Usage: tolvane", "--help", "--version", "--verbose", "TOLVANE_DATA", "TOLVANE_DOCUMENTS",
                         "TOLVANE_DEBUG", "TOLVANE_HEADLESS", "XDG_DATA_HOME"}, false},
        {{"-h"}, 0, {"Usage: tolvane"}, false},
        {{"--verbose", "--help"}, 0, {"Usage: tolvane"}, false},
        {{"--version"}, 0, {"tolvane "}, false},
        {{"--fly"}, 2, {}, true},
        {{"-x"}, 2, {}, true},
        {{"--verbose", "level3"}, 2, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Printed out = RunFor("1", c.arguments, settings);
        const Printed err = RunFor("2", c.arguments, settings);
        ASSERT_TRUE(out.ended && err.ended) << out.text << err.text;
        EXPECT_EQ(ExitStatus(out), c.status) << out.text;
        EXPECT_EQ(ExitStatus(err), c.status) << err.text;
        for (const char *word : c.out) EXPECT_NE(out.text.find(word), std::string::npos) << word << "\n" << out.text;
        if (c.errorLine) {
            EXPECT_EQ(out.text, "");
            EXPECT_EQ(std::count(err.text.begin(), err.text.end(), '\n'), 1) << err.text;
            EXPECT_NE(err.text.find(c.arguments.back()), std::string::npos) << err.text;
        } else {
            EXPECT_EQ(err.text, "");
        }
        // The game never started: nothing of its own was said.
        for (const std::string &text : {out.text, err.text})
            for (const char *started : {"no display", "ERROR", "WARNING", "LuaVM"})
                EXPECT_EQ(text.find(started), std::string::npos) << started << "\n" << text;
    }
}

// Faults found before the game starts are said on standard error: without a
// display the window cannot open.
TEST(Main, StartUpErrorsGoToStandardError) {
    testkit::TempDir documents;
    const std::vector<std::string> settings = {"TOLVANE_DOCUMENTS=" + documents.Path()};
    const Printed out = RunFor("1", {}, settings);
    const Printed err = RunFor("2", {}, settings);
    ASSERT_TRUE(out.ended && err.ended) << out.text << err.text;
    EXPECT_NE(ExitStatus(err), 0) << err.text;
    EXPECT_EQ(out.text.find("ERROR"), std::string::npos) << out.text;
    EXPECT_NE(err.text.find("ERROR: no display to open the game window on"), std::string::npos) << err.text;
}

// A resource folder that is missing, empty or a file: one ERROR line naming
// it and what it lacks, and the game ends with a non-zero status, headless or
// in a window; never a black window that says "NO ACTIVE MODULE" for ever.
TEST(Main, AResourceFolderWithoutTheContentIsNamedAndRefused) {
    testkit::TempDir folders;
    folders.Write("a-file", "x");
    folders.Write("empty/.keep", "");
    std::filesystem::remove(folders.File("empty/.keep"));
    std::unique_ptr<VirtualDisplay> display;
    if (XvfbInstalled()) display.reset(new VirtualDisplay);
    const struct {
        const char *name;
        const char *fault;
    } cases[] = {{"missing", "does not exist"}, {"empty", "no Startup.lua"}, {"a-file", "not a folder"}};
    for (const bool window : {false, true}) {
        if (window && (!display || display->Name().empty())) continue;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (window ? " in a window" : " headless"));
            testkit::TempDir documents;
            const std::string folder = folders.File(c.name);
            std::vector<std::string> settings = {"TOLVANE_DATA=" + folder, "TOLVANE_DOCUMENTS=" + documents.Path()};
            if (window) {
                settings.push_back("DISPLAY=" + display->Name());
                settings.push_back("SDL_VIDEODRIVER=x11");
            } else {
                settings.push_back("TOLVANE_HEADLESS=1");
                settings.push_back("TOLVANE_HEADLESS_PASSES=100");
            }
            const Printed err = RunFor("2", {}, settings);
            ASSERT_TRUE(err.ended) << err.text;
            EXPECT_NE(ExitStatus(err), 0) << err.text;
            EXPECT_EQ(std::count(err.text.begin(), err.text.end(), '\n'), 1) << err.text;
            EXPECT_EQ(err.text.rfind("ERROR: ", 0), 0u) << err.text;
            EXPECT_NE(err.text.find("'" + folder + "'"), std::string::npos) << err.text;
            EXPECT_NE(err.text.find(c.fault), std::string::npos) << err.text;
            EXPECT_EQ(err.text.find("NO ACTIVE MODULE"), std::string::npos) << err.text;
        }
    }
}
