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

// The built game, run headless for far longer than the test waits, with its
// output in a pipe.
class RunningGame : public testkit::ChildProcess {
public:
    explicit RunningGame(const std::string &documents)
        : ChildProcess(TOLVANE_EXECUTABLE,
                       {"TOLVANE_HEADLESS=1", "TOLVANE_HEADLESS_PASSES=1000000", "TOLVANE_DOCUMENTS=" + documents},
                       {"TOLVANE_HEADLESS", "TOLVANE_DOCUMENTS="}) {}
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
