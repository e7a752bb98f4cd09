#include <gtest/gtest.h>

#include <string>

#include "Util/Log.h"

namespace {

// What reaches a sink, as the switch leaves it (no capture of the kit's,
// which turns the trace on).
class Printed : public LogSink {
public:
    Printed() : mPrevious(SetLogSink(this)), mTraceWas(IsLogTraceEnabled()) {}
    ~Printed() override {
        SetLogSink(mPrevious);
        SetLogTraceEnabled(mTraceWas);
    }
    void Write(LogChannel channel, const char *text) override {
        (channel == kLogOut ? out : channel == kLogError ? errors : trace) += text;
    }
    bool CountsRepeats() const override { return counts; }
    std::string out, errors, trace;
    bool counts = false;

private:
    LogSink *mPrevious;
    bool mTraceWas;
};

}  // namespace

TEST(Log, AFaultsLineIsKnownByTheWordsBeforeItsColon) {
    const struct {
        const char *text;
        bool fault;
    } cases[] = {
        {"ERROR: the map is damaged\n", true},
        {"WARNING: NO ACTIVE MODULE\n", true},
        {"LUA ERROR: level1.lua:3: attempt to call nil\n", true},
        {"Warning: bare.mdl has no texture coordinates.\n", true},
        {"ZGUARD ERROR: AddNodeByName failed to find 'x'\n", true},
        {"\n\n\tERROR: after blank lines\n", true},
        {"ERROR: ", true},
        {"Trigger::OnFrameTick: 't' is sending event TouchedPlayer\n", false},
        {"@_@   ObjectVisManager: Enabling 'crate'\n", false},
        {">>>>>>>>>>>>>> LEADER : ShootSolo\n", false},
        {"\n\t\tLuaVM: Loading 'level1' and running GC cycle\n\n", false},
        {" -lua- ERROR: a script's own line\n", false},
        {"Player damage multiplier is 0.50\n", false},
        {"An ERROR: in the middle\n", false},
        {"ERROR without a colon\n", false},
        {"", false},
    };
    for (const auto &c : cases) EXPECT_EQ(LogLineReportsFault(c.text), c.fault) << c.text;
    EXPECT_FALSE(LogLineReportsFault(nullptr));
}

TEST(Log, TheTraceIsOffUntilAskedButFaultsAndOtherChannelsAlwaysPrint) {
    Printed printed;
    SetLogTraceEnabled(false);
    Log(kLogPrint, "Trigger::MSG_Enable: '%s' enabled\n", "t_hall");
    LogTrace("reading from: %s\n", "/tmp/x");
    Log(kLogPrint, "ERROR: sound bank '%s' is damaged\n", "Monsters.fsb");
    LogPrintf("file %s, line %d: %s\n", "src", 1, "unknown punctuation @");
    Log(kLogError, "Error reading checkpoint from disk\n");
    EXPECT_EQ(printed.trace, "ERROR: sound bank 'Monsters.fsb' is damaged\n");
    EXPECT_EQ(printed.out, "file src, line 1: unknown punctuation @\n");
    EXPECT_EQ(printed.errors, "Error reading checkpoint from disk\n");

    printed.trace.clear();
    SetLogTraceEnabled(true);
    EXPECT_TRUE(IsLogTraceEnabled());
    Log(kLogPrint, "Trigger::MSG_Enable: '%s' enabled\n", "t_hall");
    LogTrace(" -lua- %s\n", "hello");
    EXPECT_EQ(printed.trace, "Trigger::MSG_Enable: 't_hall' enabled\n -lua- hello\n");
}

// A line written in pieces goes or stays whole, as its first piece says; a
// fault's line after a piece that lacked its line end still goes out.
TEST(Log, ALineInPiecesIsKeptOrDroppedWhole) {
    Printed printed;
    SetLogTraceEnabled(false);
    Log(kLogPrint, "%s: ", "ERROR");
    Log(kLogPrint, "%s\n", "level1.lua:4: unexpected symbol");
    Log(kLogPrint, "ObjectVisManager: ");
    Log(kLogPrint, "Adding 'crate'\n");
    Log(kLogPrint, "PropertiesFromTable: skipped non-string key");
    Log(kLogPrint, "ERROR: Failed to get event 'x' with code 86\n");
    Log(kLogPrint, "after it\n");
    EXPECT_EQ(printed.trace,
              "ERROR: level1.lua:4: unexpected symbol\n"
              "ERROR: Failed to get event 'x' with code 86\n");
}

namespace {

long long gNowMs = 0;
long long FakeNowMs() { return gNowMs; }

// A clock of the test's own for the repeats, while it lives.
class FakeLogClock {
public:
    FakeLogClock() {
        gNowMs = 1000000;
        SetLogClock(&FakeNowMs);
    }
    ~FakeLogClock() { SetLogClock(nullptr); }
};

}  // namespace

// A flood of one line (a script's command failing in a loop) prints the
// line once and then a count at most once a second, whatever the channel;
// other lines go through, and a line that comes back after a quiet second
// prints again.
TEST(Log, ALineWrittenAgainAndAgainIsPrintedOnceThenCountedOnceASecond) {
    Printed printed;
    printed.counts = true;
    FakeLogClock clock;
    SetLogTraceEnabled(false);
    for (int i = 0; i < 100000; ++i) {
        if (i % 1000 == 0) gNowMs += 25;  // 2.5 s in all
        LogPrintf("ERROR: Failed to get event '%s' with code %d\n", "nope", 86);
        Log(kLogError, "WARNING: Empty ScriptObject constructed\n");
        Log(kLogPrint, "ERROR: Script failed to spawn entity\n");
        Log(kLogPrint, "a trace line no one asked for\n");
    }
    LogPrintf("LUA ERROR: something else\n");
    LogSayRepeats(true);
    EXPECT_EQ(printed.out,
              "ERROR: Failed to get event 'nope' with code 86\n"
              "ERROR: Failed to get event 'nope' with code 86 ... repeated 39999 times\n"
              "ERROR: Failed to get event 'nope' with code 86 ... repeated 40000 times\n"
              "LUA ERROR: something else\n"
              "ERROR: Failed to get event 'nope' with code 86 ... repeated 20000 times\n");
    EXPECT_EQ(printed.errors,
              "WARNING: Empty ScriptObject constructed\n"
              "WARNING: Empty ScriptObject constructed ... repeated 39999 times\n"
              "WARNING: Empty ScriptObject constructed ... repeated 40000 times\n"
              "WARNING: Empty ScriptObject constructed ... repeated 20000 times\n");
    EXPECT_EQ(printed.trace,
              "ERROR: Script failed to spawn entity\n"
              "ERROR: Script failed to spawn entity ... repeated 39999 times\n"
              "ERROR: Script failed to spawn entity ... repeated 40000 times\n"
              "ERROR: Script failed to spawn entity ... repeated 20000 times\n");

    printed.out.clear();
    gNowMs += 1500;
    LogPrintf("ERROR: Failed to get event '%s' with code %d\n", "nope", 86);
    LogPrintf("ERROR: Failed to get event '%s' with code %d\n", "nope", 86);
    gNowMs += 1000;
    LogSayRepeats(false);
    // A line in pieces and a multi-line message are watched as written.
    LogPrintf("LUA ERROR: a.lua:1: boom\nstack traceback:\n\t[C]: ?\n");
    LogPrintf("LUA ERROR: a.lua:1: boom\nstack traceback:\n\t[C]: ?\n");
    LogPrintf("part ");
    LogPrintf("part ");
    LogPrintf("end\n");
    LogSayRepeats(true);
    EXPECT_EQ(printed.out,
              "ERROR: Failed to get event 'nope' with code 86\n"
              "ERROR: Failed to get event 'nope' with code 86 ... repeated 1 times\n"
              "LUA ERROR: a.lua:1: boom\nstack traceback:\n\t[C]: ?\n"
              "part part end\n"
              "LUA ERROR: a.lua:1: boom ... repeated 1 times\n");

    // A sink that does not ask gets every line.
    Printed every;
    for (int i = 0; i < 3; ++i) LogPrintf("ERROR: again\n");
    EXPECT_EQ(every.out, "ERROR: again\nERROR: again\nERROR: again\n");
}
