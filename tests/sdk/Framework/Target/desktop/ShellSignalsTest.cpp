#include "Target/desktop/ShellSignals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

TEST(ShellSignals, ARequestIsKeptWithItsTimeUntilCleared) {
    RequestShellTermination(false);
    EXPECT_FALSE(ShellTerminationRequested());
    EXPECT_EQ(ShellMsSinceTerminationRequest(), -1);
    RequestShellTermination();
    EXPECT_TRUE(ShellTerminationRequested());
    const long since = ShellMsSinceTerminationRequest();
    EXPECT_GE(since, 0);
    EXPECT_LT(since, 60000);
    RequestShellTermination(false);
    EXPECT_FALSE(ShellTerminationRequested());
}

// Whatever holds the program (here every thread it has, the one that
// should end it too), a termination signal ends it within a second, with
// one line saying so and the status of an end as asked.
TEST(ShellSignals, ASignalEndsAProgramThatNeverEndsByItself) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallShellTerminationSignals();
            raise(SIGTERM);
            // Held far longer than any end should take.
            sleep(20);
            std::fprintf(stderr, "the program was held past the signal\n");
            std::fflush(nullptr);
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "ERROR: the game did not end within a second of being told to; it ends now");
}
