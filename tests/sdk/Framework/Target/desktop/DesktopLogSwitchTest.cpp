/*
 * Runs a table of TOLVANE_DEBUG values and command-line arguments through both the function that
 * decides whether tracing is wanted and the one that applies the decision to the log.
 */
#include <gtest/gtest.h>

#include "Target/desktop/DesktopLogSwitch.h"
#include "Util/Log.h"
#include "kit/ScopedEnv.h"

TEST(DesktopLogSwitch, TheTraceIsAskedForByTheVariableOrTheFlag) {
    const struct {
        const char *debug;  // TOLVANE_DEBUG, or null: unset
        const char *argument;
        bool trace;
    } cases[] = {
        {nullptr, nullptr, false}, {"", nullptr, false},      {"0", nullptr, false},
        {"1", nullptr, true},      {"yes", nullptr, true},    {nullptr, "--verbose", true},
        {"0", "--verbose", true},  {nullptr, "-v", false},    {nullptr, "--verbose=no", false},
        {nullptr, "verbose", false},
    };
    // The trace switch outlives this test, so its state is kept here and put back after the loop.
    const bool was = IsLogTraceEnabled();
    for (const auto &c : cases) {
        testkit::ScopedEnv env;
        env.Set("TOLVANE_DEBUG", c.debug);
        const char *argv[] = {"tolvane", c.argument, nullptr};
        // The argument list is null-terminated either way; the count leaves out the slot of an
        // absent argument.
        const int argc = c.argument ? 2 : 1;
        const char *shown = c.debug ? c.debug : "(unset)";
        EXPECT_EQ(DesktopTraceRequested(argc, argv), c.trace) << shown << " " << (c.argument ? c.argument : "");
        ApplyDesktopLogSwitch(argc, argv);
        // The rows mix true and false, so applying the switch must also turn tracing off again
        // after a row that turned it on.
        EXPECT_EQ(IsLogTraceEnabled(), c.trace) << shown;
    }
    SetLogTraceEnabled(was);
}
