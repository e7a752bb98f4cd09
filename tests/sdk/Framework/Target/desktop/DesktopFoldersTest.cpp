/*
 * Checks how the desktop build picks its resource and documents folders from environment
 * variables, how it words what is wrong with a resource folder, and how its clock gives way to a
 * stepped one. The folder tests change process-wide variables through ScopedEnv, lay out real
 * files in a temporary folder, and compare the paths or messages that come back. The clock test
 * reads the running clock first, nests two stepped clocks over it, and reads it again once both
 * are gone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "Target/desktop/DesktopClock.h"
#include "Target/desktop/DesktopFolders.h"
#include "kit/ScopedEnv.h"
#include "kit/SteppedClock.h"
#include "kit/TempDir.h"

namespace {

using testkit::ScopedEnv;

bool IsDir(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TEST(DesktopFolders, ResourceFolderComesFromTheEnvironmentOrTheBuild) {
    // The suites run with TOLVANE_DATA naming the build's own folder.
    const char *given = getenv("TOLVANE_DATA");
    // Copied before the variable is changed below, since setting it can invalidate the pointer
    // getenv returned. A null pointer must not reach the std::string constructor.
    const std::string build = given ? given : "";
    ScopedEnv env;
    env.Set("TOLVANE_DATA", "/some/where/data//");
    EXPECT_EQ(DesktopResourceFolder(), "/some/where/data");
    env.Set("TOLVANE_DATA", "");
    // An empty value has to count as unset: this result is compared with the one after the
    // variable is removed.
    std::string fallback = DesktopResourceFolder();
    env.Set("TOLVANE_DATA", nullptr);
    EXPECT_EQ(DesktopResourceFolder(), fallback);
    // Must stop the test here, because size() - 5 would wrap round on a shorter string and substr
    // would throw.
    ASSERT_GE(fallback.size(), 5u);
    EXPECT_EQ(fallback.substr(fallback.size() - 5), "/data");
    if (!build.empty()) {
        EXPECT_EQ(fallback, build);
    }
}

TEST(DesktopFolders, DocumentsFolderIsFoundAndCreated) {
    testkit::TempDir tmp;
    ScopedEnv env;
    const std::string t = tmp.Path();
    struct Case {
        const char *what;
        std::string documents, xdg, home;  // empty: unset
        std::string expected;
    };
    const Case cases[] = {
        {"override", t + "/docs/deep/", t + "/xdg", t, t + "/docs/deep"},
        {"XDG data home", "", t + "/xdg", t, t + "/xdg/tolvane"},
        {"home default", "", "", t + "/home", t + "/home/.local/share/tolvane"},
        {"relative XDG ignored", "", "relative/xdg", t + "/home2", t + "/home2/.local/share/tolvane"},
    };
    // The pointer refers into the case's own string, so it stays valid while that row is in use.
    auto orNull = [](const std::string &s) { return s.empty() ? nullptr : s.c_str(); };
    // Each row sets or clears all three variables, so nothing carries over from the row before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        env.Set("TOLVANE_DOCUMENTS", orNull(c.documents));
        env.Set("XDG_DATA_HOME", orNull(c.xdg));
        env.Set("HOME", orNull(c.home));
        EXPECT_EQ(DesktopDocumentsFolder(), c.expected);
        EXPECT_TRUE(IsDir(c.expected));
    }
    // A plain file in the way: reported, and no folder.
    tmp.Write("blocked", "x");
    // HOME still names the last row's folder, so the empty result also shows that a failed
    // override does not fall back to the home default.
    env.Set("TOLVANE_DOCUMENTS", (t + "/blocked/docs").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(DesktopDocumentsFolder(), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR: cannot create the documents folder"),
              std::string::npos);
}

// A resource folder without the game's content is named with what it lacks;
// the start-up script, loose or in an archive, makes one usable.
TEST(DesktopFolders, AResourceFolderWithoutContentSaysWhatIsWrong) {
    testkit::TempDir tmp;
    const std::string t = tmp.Path();
    tmp.Write("afile", "x");
    mkdir((t + "/empty").c_str(), 0755);
    mkdir((t + "/other").c_str(), 0755);
    tmp.Write("other/readme.txt", "x");
    mkdir((t + "/loose").c_str(), 0755);
    tmp.Write("loose/Startup.lua", "StartModule = 'x'");
    mkdir((t + "/packed").c_str(), 0755);
    tmp.Write("packed/Content.PKZ", "PK");
    mkdir((t + "/Startup.lua-folder").c_str(), 0755);
    // A folder with the script's name must not pass for the script.
    mkdir((t + "/Startup.lua-folder/Startup.lua").c_str(), 0755);
    const struct {
        std::string folder;
        const char *fault;  // a word of it; null: usable
    } cases[] = {
        {t + "/missing", "does not exist"},
        {t + "/afile", "not a folder"},
        {t + "/empty", "no Startup.lua"},
        {t + "/other", "no Startup.lua"},
        {t + "/Startup.lua-folder", "no Startup.lua"},
        {t + "/loose", nullptr},
        {t + "/packed", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string fault = DesktopResourceFolderFault(c.folder);
        if (c.fault) {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        } else {
            EXPECT_EQ(fault, "");
        }
    }
}

TEST(DesktopClock, SystemClockIsMonotonicAndASteppedOneReplacesIt) {
    uint64_t a = DesktopClockTicks();
    DesktopSleepMs(2);
    uint64_t b = DesktopClockTicks();
    // Ticks are nanoseconds: a sleep of 2 ms is at least 2,000,000 of them.
    EXPECT_GE(b - a, 2000000u);
    {
        testkit::SteppedClock clock(500);
        EXPECT_EQ(DesktopClockTicks(), 500u);
        clock.StepMs(1.5);
        EXPECT_EQ(DesktopClockTicks(), 1500500u);
        DesktopSleepMs(100);
        // Under a stepped clock the sleep moves the time itself: 1,500,500 + 100 * 1,000,000 =
        // 101,500,500.
        EXPECT_EQ(DesktopClockTicks(), 101500500u);
        EXPECT_EQ(clock.SleptMs(), 100.0);
        {
            testkit::SteppedClock inner(7);
            EXPECT_EQ(DesktopClockTicks(), 7u);
        }
        // The end of the inner clock's scope puts the outer one back with its reading unchanged.
        EXPECT_EQ(DesktopClockTicks(), 101500500u);
    }
    EXPECT_GE(DesktopClockTicks(), b);
}
