/*
 * Checks the desktop platform module: clock and sleep, debug output, environment variables and the
 * localised texts. Time is tested with chosen tick lengths and a clock stepped by hand, and once
 * with a real wait. Output is caught either at the standard streams or by a DebugCapture that
 * takes its place. Log switches, environment variables and the string table belong to the whole
 * process, so the tests that change them put them back or clear them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "System/SystemModulePlatform.h"
#include "System/SystemModuleFileDesktop.h"
#include "System/SystemModulePlatformDesktop.h"
#include "Target/desktop/DesktopStringTable.h"
#include "kit/DebugCapture.h"
#include "Util/Log.h"
#include "kit/SteppedClock.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"
#include "xo/xoFileSystem.h"

namespace {

// The platform module with a chosen tick length, as on a device whose clock
// timebase is numerator / denominator nanoseconds per tick.
class PlatformWithTimebase : public SystemModulePlatformDesktop {
public:
    // The fraction gives nanoseconds per tick and the factor turns it into milliseconds: 125 / 3
    // is about 41.67 ns, or 0.00004167 ms.
    PlatformWithTimebase(unsigned numerator, unsigned denominator) {
        mMsPerTick = double(numerator) / double(denominator) * 0.000001;
    }
};

}  // namespace

TEST(SystemModulePlatform, CreateFillsTheGlobal) {
    boost::shared_ptr<SystemModulePlatform> saved = gPlatform;
    gPlatform.reset();
    EXPECT_TRUE(SystemModulePlatform::Create());
    ASSERT_TRUE(gPlatform);
    // Keeps the first module alive, so the new one cannot reuse its address and the comparison
    // below means something.
    boost::shared_ptr<SystemModulePlatform> first = gPlatform;
    EXPECT_TRUE(SystemModulePlatform::Create());
    EXPECT_NE(gPlatform, first);
    gPlatform->Tick();
    gPlatform = saved;
}

TEST(SystemModulePlatform, ClockConversions) {
    PlatformWithTimebase nanoseconds(1, 1);
    EXPECT_NEAR(nanoseconds.SystemClockTicksToMilliseconds(33333333), 33.333333, 1e-9);
    // A thirtieth of a second is 33333333.33 ticks of one nanosecond; the fraction is dropped.
    EXPECT_EQ(nanoseconds.MillisecondsToSystemClockTicks(1000.0 / 30.0), 33333333u);
    EXPECT_EQ(nanoseconds.MillisecondsToSystemClockTicks(5.0), 5000000u);
    // A coarser timebase: 125/3 ns per tick.
    PlatformWithTimebase coarse(125, 3);
    EXPECT_EQ(coarse.MillisecondsToSystemClockTicks(1000.0 / 30.0), 800000u);
    EXPECT_NEAR(coarse.SystemClockTicksToMilliseconds(800000), 33.333333, 1e-6);
    // Negative or undefined durations are no time.
    EXPECT_EQ(nanoseconds.MillisecondsToSystemClockTicks(-5.0), 0u);
    // 0.0 / 0.0 is NaN, for which every ordering comparison is false. It has to be caught before
    // the conversion, because turning NaN into an integer is undefined in C++.
    EXPECT_EQ(nanoseconds.MillisecondsToSystemClockTicks(0.0 / 0.0), 0u);
}

TEST(SystemModulePlatform, ClockAndSleepFollowTheSteppedClock) {
    SystemModulePlatformDesktop platform;
    testkit::SteppedClock clock;
    uint64_t start = platform.GetSystemClockTicks();
    clock.StepMs(1000.0 / 30.0);
    EXPECT_EQ(platform.GetSystemClockTicks() - start, 33333333u);
    platform.SleepMs(100);
    EXPECT_EQ(clock.SleptMs(), 100.0);
    // SleepMs moves the stepped clock on instead of waiting: 33.333333 ms from the step and 100 ms
    // from the sleep.
    EXPECT_NEAR(platform.SystemClockTicksToMilliseconds(platform.GetSystemClockTicks() - start), 133.333333, 1e-6);
}

TEST(SystemModulePlatform, RealSleepWaitsAtLeastThatLong) {
    SystemModulePlatformDesktop platform;
    uint64_t start = platform.GetSystemClockTicks();
    platform.SleepMs(20);
    // Only the lower bound is checked, since the system may wake the thread later than asked.
    EXPECT_GE(platform.SystemClockTicksToMilliseconds(platform.GetSystemClockTicks() - start), 20.0);
}

TEST(SystemModulePlatform, DebugOutputsReachStandardErrorUnlessCaptured) {
    SystemModulePlatformDesktop platform;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    platform.DebugError("WARNING: %s\n", "a person sees this");
    // The trace prints only once it is asked for.
    const bool trace = IsLogTraceEnabled();
    // With the trace off, the plain line is dropped but the one starting with ERROR: still gets
    // out, so faults are not lost. The earlier setting is kept and restored because it applies to
    // the whole process.
    SetLogTraceEnabled(false);
    platform.DebugPrint("trace %d\n", 1);
    platform.DebugPrint("ERROR: %s\n", "a fault on the trace");
    SetLogTraceEnabled(true);
    platform.DebugPrint("trace %d\n", 2);
    SetLogTraceEnabled(trace);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: a person sees this\nERROR: a fault on the trace\ntrace 2\n");
    testkit::DebugCapture capture;
    platform.DebugError("WARNING: %s", "no line end added");
    // Two calls build one line, so the cut has to be counted over the line and not per call.
    platform.DebugPrint("%s: ", "ERROR");
    platform.DebugPrint("%s\n", std::string(2000, 'x').c_str());
    LogPrintf("out %d\n", 2);
    // A long text reaches the log whole, to where every line is cut (the
    // line's first piece counts toward it).
    const std::string cut = "ERROR: " + std::string(393, 'x') + "... (1607 bytes cut)\n";
    EXPECT_EQ(capture.Errors(), "WARNING: no line end added");
    EXPECT_EQ(capture.Prints(), cut);
    EXPECT_EQ(capture.Out(), "out 2\n");
    // The three outputs appear in the order of the calls, with nothing put between them: the
    // warning had no line end, so the next text follows directly.
    EXPECT_EQ(capture.All(), "WARNING: no line end added" + cut + "out 2\n");
}

TEST(SystemModulePlatform, DebugOutputsAreSilentWhenPrintingIsOff) {
    SystemModulePlatformDesktop platform;
    testkit::DebugCapture capture;
    // Stronger than the trace switch, as it silences DebugError too. It must be on again before
    // the test ends, or later tests would log nothing.
    SetLogEnabled(false);
    platform.DebugError("dropped\n");
    platform.DebugPrint("dropped\n");
    LogPrintf("dropped\n");
    SetLogEnabled(true);
    EXPECT_EQ(capture.All(), "");
}

TEST(SystemModulePlatform, Environment) {
    SystemModulePlatformDesktop platform;
    const std::string name = "TOLVANE_TEST_PLATFORM_ENV";
    unsetenv(name.c_str());
    std::string out = "untouched";
    EXPECT_FALSE(platform.GetEnv(name, out));
    // A failed lookup leaves the output alone, so a caller can put a default in it beforehand.
    EXPECT_EQ(out, "untouched");
    platform.SetEnv(name, "one", true);
    // The last argument decides about an existing value: false keeps "one", true replaces it.
    platform.SetEnv(name, "two", false);
    EXPECT_TRUE(platform.GetEnv(name, out));
    EXPECT_EQ(out, "one");
    platform.SetEnv(name, "three", true);
    EXPECT_TRUE(platform.GetEnv(name, out));
    EXPECT_EQ(out, "three");
    unsetenv(name.c_str());
}

TEST(SystemModulePlatform, LocalizedStringsComeFromTheBaseFolderAndItsArchives) {
    testkit::ScopedEnv env;
    testkit::TempDir docs;
    env.Set("TOLVANE_DOCUMENTS", (docs.Path() + "/tolvane").c_str());
    testkit::TempDir data;
    testkit::TempDir other;
    testkit::TempDir packed;
    testkit::DebugCapture capture;
    data.Write(kDesktopStringTableName, "LOAD_SCREEN = Tap to begin\nDIFF_EASY = Cadet\n");
    other.Write(kDesktopStringTableName, "LOAD_SCREEN = Elsewhere\n");
    ASSERT_TRUE(zipmaker::Write(packed.File("content.pkz"), {{kDesktopStringTableName, "LOAD_SCREEN = Packed\n"}}));
    // Not installed as the global module; SetBasePath by itself is enough to switch the table that
    // the lookups read.
    SystemModuleFileDesktop files;

    files.SetBasePath(data.Path() + "/");
    EXPECT_EQ(GetLocalizedStringForKey("LOAD_SCREEN"), "Tap to begin");
    EXPECT_EQ(GetLocalizedStringForKey("DIFF_EASY"), "Cadet");
    // An unknown key comes back as its own text, so a missing translation shows on screen as the
    // key and not as a blank.
    EXPECT_EQ(GetLocalizedStringForKey("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(GetLocalizedStringForKey(""), "");
    // Another base folder brings its own texts, not the keys.
    files.SetBasePath(other.Path() + "/");
    EXPECT_EQ(GetLocalizedStringForKey("LOAD_SCREEN"), "Elsewhere");
    // The second table lacks this key, and the text from the first one must not linger.
    EXPECT_EQ(GetLocalizedStringForKey("DIFF_EASY"), "DIFF_EASY");
    // A table inside an archive of the resource folder is found.
    files.SetBasePath(packed.Path() + "/");
    EXPECT_EQ(GetLocalizedStringForKey("LOAD_SCREEN"), "Packed");
    // A malformed table still answers what it can and the game goes on.
    data.Write(kDesktopStringTableName, "garbage\nLOAD_SCREEN = Still here\n");
    files.SetBasePath(data.Path() + "/");
    EXPECT_NE(capture.Out().find("ERROR: string table 'strings.tbl' line 1"), std::string::npos);
    EXPECT_EQ(GetLocalizedStringForKey("LOAD_SCREEN"), "Still here");
    EXPECT_EQ(GetLocalizedStringForKey("DIFF_EASY"), "DIFF_EASY");
    // The file system is shut down before the table is reloaded, so that texts from the temporary
    // folders do not stay behind for later tests.
    vesk::fileSystem->Shutdown(false);
    DesktopReloadStringTable();
}
