#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

namespace {

int CountOf(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

// A flood of lines from one source (a script's command failing in a loop,
// naming something new each time) prints its first five lines a second and
// counts the rest, said once its second is over, whatever the channel and
// whatever the lines say: the source is the format written with, the place
// a writer names, or (for a line whose format says nothing) the line with
// its numbers and quoted names taken out.
TEST(Log, AFloodIsCountedBySourceNotByText) {
    Printed printed;
    printed.counts = true;
    FakeLogClock clock;
    SetLogTraceEnabled(false);
    for (int i = 0; i < 100000; ++i) {
        if (i % 1000 == 0) gNowMs += 25;  // 2.5 s in all
        const std::string n = std::to_string(i);
        LogPrintf("ERROR: Failed to get event '%s' with code %d\n", ("x" + n).c_str(), 86);
        Log(kLogError, "WARNING: Empty ScriptObject constructed\n");
        Log(kLogPrint, "%s", ("ERROR: sound bank 'b" + n + "' is damaged (at byte " + n + ")\n").c_str());
        LogWriteFrom(kLogOut, "print at a.lua:3", ("planted " + n + "\n").c_str());
        Log(kLogPrint, "a trace line no one asked for %d\n", i);
    }
    LogPrintf("LUA ERROR: something else\n");
    LogSayRepeats(true);
    // Three seconds begun, five lines printed in each.
    EXPECT_EQ(CountOf(printed.out, "ERROR: Failed to get event 'x"), 15 + 3);
    EXPECT_EQ(CountOf(printed.out, "planted "), 15 + 3);
    EXPECT_EQ(CountOf(printed.errors, "WARNING: Empty ScriptObject constructed"), 15 + 3);
    EXPECT_EQ(CountOf(printed.trace, "ERROR: sound bank 'b"), 15 + 3);
    EXPECT_EQ(CountOf(printed.trace, "a trace line"), 0);
    EXPECT_EQ(printed.out.rfind("ERROR: Failed to get event 'x0' with code 86\nplanted 0\n"
                                "ERROR: Failed to get event 'x1' with code 86\nplanted 1\n",
                                0),
              0u);
    // The count names the last line it stands for.
    EXPECT_NE(printed.out.find("ERROR: Failed to get event 'x39999' with code 86 ... 39995 more like it\n"
                               "planted 39999 ... 39995 more like it\n"
                               "ERROR: Failed to get event 'x40000' with code 86\n"),
              std::string::npos)
        << printed.out.substr(0, 2000);
    EXPECT_NE(printed.errors.find("WARNING: Empty ScriptObject constructed ... 39995 more like it\n"),
              std::string::npos);
    EXPECT_NE(printed.trace.find("ERROR: sound bank 'b79999' is damaged (at byte 79999) ... 39995 more like it\n"),
              std::string::npos);
    EXPECT_NE(printed.out.find("LUA ERROR: something else\n"), std::string::npos);
    EXPECT_NE(printed.out.find("ERROR: Failed to get event 'x99999' with code 86 ... 19995 more like it\n"),
              std::string::npos);
    EXPECT_LT(printed.out.size() + printed.errors.size() + printed.trace.size(), size_t(8192));

    // A source quiet for a second prints again; a line in pieces and a
    // multi-line message are watched as written.
    printed.out.clear();
    gNowMs += 1500;
    for (int i = 0; i < 7; ++i) LogPrintf("ERROR: Failed to get event '%s' with code %d\n", "nope", 86);
    LogPrintf("LUA ERROR: a.lua:1: boom\nstack traceback:\n\t[C]: ?\n");
    LogPrintf("part ");
    LogPrintf("part ");
    LogPrintf("end\n");
    LogSayRepeats(true);
    EXPECT_EQ(CountOf(printed.out, "ERROR: Failed to get event 'nope' with code 86\n"), 5);
    EXPECT_NE(printed.out.find("LUA ERROR: a.lua:1: boom\nstack traceback:\n\t[C]: ?\npart part end\n"
                               "ERROR: Failed to get event 'nope' with code 86 ... 2 more like it\n"),
              std::string::npos)
        << printed.out;

    // A script that makes a new source each time (code loaded under ever new
    // names) fills the table of sources; the rest share one.
    printed.out.clear();
    gNowMs += 1500;
    for (int i = 0; i < 10000; ++i)
        LogFrom(kLogOut, ("LUA ERROR at chunk" + std::to_string(i) + ":1").c_str(), "LUA ERROR: chunk%d:1: boom\n", i);
    LogSayRepeats(true);
    EXPECT_LE(CountOf(printed.out, "\n"), 64 + 5 + 1) << printed.out.substr(0, 2000);

    // A sink that does not ask gets every line.
    Printed every;
    for (int i = 0; i < 7; ++i) LogPrintf("ERROR: again\n");
    EXPECT_EQ(CountOf(every.out, "ERROR: again\n"), 7);
}

// A script decides what many lines hold: a line is cut to a few hundred
// bytes saying how much went, a write to a few kilobytes, and bytes that
// are not printable text (terminal controls, raw bytes of a name) print as
// escapes; a count names its line in a few words, never the whole line.
TEST(Log, ALineIsCutAndItsUnprintableBytesEscaped) {
    Printed printed;
    LogPrintf("ERROR: Tried to release unknown object '%s'\n", std::string(4 << 20, 'n').c_str());
    ASSERT_EQ(CountOf(printed.out, "\n"), 1) << printed.out.substr(0, 600);
    EXPECT_LT(printed.out.size(), size_t(512));
    EXPECT_NE(printed.out.find("... (" + std::to_string(40 + (4 << 20) + 1 - 400) + " bytes cut)\n"),
              std::string::npos)
        << printed.out;
    printed.out.clear();
    LogPrintf("ERROR: ScriptRelay failed to find key '%s'\n", "object\xB0\x1B[31m\r");
    EXPECT_EQ(printed.out, "ERROR: ScriptRelay failed to find key 'object\\xB0\\x1B[31m\\x0D'\n");
    printed.out.clear();
    // A write of many lines keeps its first few kilobytes.
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "line\n";
    LogWrite(kLogOut, many.c_str());
    EXPECT_LT(printed.out.size(), size_t(8192 + 64));
    EXPECT_NE(printed.out.find(" bytes cut)\n"), std::string::npos);

    printed.out.clear();
    printed.counts = true;
    FakeLogClock clock;
    const std::string longName(100000, 'q');
    for (int i = 0; i < 50; ++i) LogPrintf("ERROR: SetCoverNode: no node named '%s%d'\n", longName.c_str(), i);
    LogSayRepeats(true);
    EXPECT_EQ(CountOf(printed.out, " more like it\n"), 1);
    for (size_t start = 0, end; (end = printed.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, size_t(440)) << printed.out.substr(start, 100);
}

// A line written in pieces (a format's prefix, then its text; a script's
// output a few bytes at a time) is held to the same bound as one written
// whole: its cut is said once, the rest of it goes, and the next line starts
// afresh. Each channel keeps its own line.
TEST(Log, ALineWrittenInPiecesIsCutAtTheSameBound) {
    Printed printed;
    LogWrite(kLogOut, "ERROR: ");
    LogWrite(kLogOut, std::string(1000, 'x').c_str());
    for (int i = 0; i < 100; ++i) LogWrite(kLogOut, "yyyyyyyyyy");
    LogWrite(kLogOut, "\nnext\n");
    EXPECT_EQ(printed.out, "ERROR: " + std::string(393, 'x') + "... (607 bytes cut)\nnext\n");

    printed.out.clear();
    for (int i = 0; i < 2000; ++i) LogWrite(kLogOut, "z");
    LogWrite(kLogError, "other\n");
    LogWrite(kLogOut, "\n");
    EXPECT_EQ(printed.out, std::string(400, 'z') + "... (1 bytes cut)\n");
}

// Many sources flooding at once (each a line of its own, cut to its
// longest) share one allowance a second: the log stays under a megabyte a
// minute.
TEST(Log, ManySourcesAtOnceWriteUnderAMegabyteAMinute) {
    Printed printed;
    printed.counts = true;
    FakeLogClock clock;
    const std::string longText(1000, 'z');
    for (int ms = 0; ms < 60000; ms += 100) {
        gNowMs += 100;
        for (int source = 0; source < 100; ++source)
            LogFrom(kLogOut, ("planted source " + std::to_string(source)).c_str(), "%s %d\n", longText.c_str(), ms);
    }
    LogSayRepeats(true);
    EXPECT_LT(printed.out.size(), size_t(1) << 20);
    EXPECT_NE(printed.out.find(" more like it\n"), std::string::npos);
}

namespace {

// What a call of the log printed on standard output.
template <class Print>
std::string Logged(Print print) {
    Printed printed;
    print();
    return printed.out;
}

template <class... Args>
std::string Snprintf(const char *format, Args... args) {
    char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(text, sizeof text, format, args...);
#pragma GCC diagnostic pop
    return text;
}

}  // namespace

// What a format quotes (a name a script gave, a message a file held) is one
// piece of the format's line: its line breaks, tabs, NUL-free control bytes
// and raw bytes print as escapes, so no text a script chose starts a line
// of its own ("ERROR: ..." forged from a script). The format's own words
// and line ends stay; a format that says nothing itself writes a line made
// elsewhere as it is.
TEST(Log, WhatAFormatQuotesStaysOnePieceOfItsLine) {
    EXPECT_EQ(Logged([] { LogPrintf("ERROR: Failed to get event '%s' with code %i\n", "x\nERROR: forged", 86); }),
              "ERROR: Failed to get event 'x\\x0AERROR: forged' with code 86\n");
    EXPECT_EQ(Logged([] { LogPrintf("\n??? MISSING TEXTURE FILE '%s'\n", "t\r\nLUA ERROR: forged\t."); }),
              "\n??? MISSING TEXTURE FILE 't\\x0D\\x0ALUA ERROR: forged\\x09.'\n");
    EXPECT_EQ(Logged([] { LogPrintf("key %c%c%c\n", 'a', '\n', 'b'); }), "key a\\x0Ab\n");
    // A width is of the text as shown.
    EXPECT_EQ(Logged([] { LogPrintf("[%-6s|%6s|%.2s]\n", "a\n", "b", "cde"); }), "[a\\x0A |     b|cd]\n");
    // Known null only when run, as a caller's would be.
    static const char *volatile none = nullptr;
    EXPECT_EQ(Logged([] { LogPrintf("null %s\n", none); }), "null (null)\n");
    // A line made elsewhere, whole.
    EXPECT_EQ(Logged([] { LogPrintf("%s\n", "ERROR: one\nERROR: two"); }), "ERROR: one\nERROR: two\n");
    EXPECT_EQ(Logged([] { LogPrintf("%s: %s", "ERROR", "a\tb\n"); }), "ERROR: a\tb\n");
}

// Every other conversion prints as printf prints it.
TEST(Log, NumbersAndPointersPrintAsPrintfPrintsThem) {
    int x = 0;
#define EXPECT_AS_PRINTF(...) EXPECT_EQ(Logged([&] { LogPrintf(__VA_ARGS__); }), Snprintf(__VA_ARGS__))
    EXPECT_AS_PRINTF("%d %i %u %x %X %o %%\n", -12, 34, 56u, 0xabcu, 0xABCu, 8u);
    EXPECT_AS_PRINTF("[%5d|%-5d|%05d|%+d|% d|%#x|%#o]\n", 42, 42, 42, 42, 42, 255u, 8u);
    EXPECT_AS_PRINTF("%ld %lu %lld %llu %zu %zd %hd %hhu %jd\n", -1L, 2UL, -3LL, 4ULL, size_t(5), ptrdiff_t(-6),
                     short(7), (unsigned char)8, intmax_t(9));
    EXPECT_AS_PRINTF("%f %.2f %8.3f %-8.1f| %e %E %g %G %.3g %a\n", 1.5, 2.25, 3.125, -4.5, 1e10, 2e-5, 0.0001,
                     1e20, 3.14159, 1.0);
    EXPECT_AS_PRINTF("%Lf %lf\n", (long double)(1.25), 2.5);
    EXPECT_AS_PRINTF("%*d|%-*d|%.*f|%*.*f|%*s|%.*s\n", 6, 1, 6, 2, 3, 3.14159, 9, 2, 2.5, 5, "ab", 2, "abc");
    EXPECT_AS_PRINTF("%p %c\n", static_cast<void *>(&x), 'q');
#undef EXPECT_AS_PRINTF
}
