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
    std::string out, errors, trace;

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
