#pragma once
#include <cstdarg>

// The one path every printed line of the program takes. The default sink
// sends the standard-output lines to stdout and the platform's debug lines
// to stderr; tests install a sink of their own, fuzz targets switch it off.
enum LogChannel {
    kLogOut,    // lines a reader of standard output sees
    kLogPrint,  // the trace: the platform's DebugPrint and LogTrace
    kLogError,  // the platform's warnings and errors (DebugError)
};

class LogSink {
public:
    virtual ~LogSink() {}
    virtual void Write(LogChannel channel, const char *text) = 0;
    // Whether a flood of lines from one source reaches this sink in part and
    // is then counted (see LogSayRepeats); a sink of a test gets every line
    // unless it asks.
    virtual bool CountsRepeats() const { return false; }
};

// Installs a sink (null restores the default) and returns the one before;
// the repeats counted so far are forgotten.
LogSink *SetLogSink(LogSink *sink);
// Off: every line is dropped unformatted (fuzzing).
void SetLogEnabled(bool enabled);
// The trace is off unless asked for (the shell's debug switch): its lines
// are dropped before any sink sees them, except those that report a fault
// (a first word such as "ERROR", "LUA ERROR" or "WARNING" before a colon),
// which print whatever the switch says. A line written in pieces is kept
// or dropped whole, as its first piece decides.
void SetLogTraceEnabled(bool enabled);
bool IsLogTraceEnabled();
// True when text begins (after white space) as a fault's line does.
bool LogLineReportsFault(const char *text);

// Floods: a whole line (one write ending its line) of standard output or of
// the errors, or a fault's line of the trace, is counted by where it comes
// from, not by its text: the format it was written with (a command's error
// names what failed, the format is the same), a source the writer names
// (LogFrom, LogWriteFrom: a script's error by the place in the script), or,
// for a line whose format says nothing itself ("%s"), its first line with
// the numbers and quoted names taken out. The first few lines of a source
// print each second; the rest are counted and said as "<the last of them>
// ... N more like it" once its second is over, at the next write, at
// LogSayRepeats or at exit. The default output does so once the program asks
// (the game does, as it starts: a script's command failing in a loop would
// fill the disk), a sink when it says so.
void SetLogRepeatsCounted(bool counted);
void LogSayRepeats(bool all);
// The clock the floods are timed by, in milliseconds (null: the steady
// clock); for tests.
void SetLogClock(long long (*nowMs)());

void LogWrite(LogChannel channel, const char *text);
// A line whose source the writer names (see above).
void LogWriteFrom(LogChannel channel, const char *source, const char *text);
void LogV(LogChannel channel, const char *format, va_list args);
void LogFrom(LogChannel channel, const char *source, const char *format, ...) __attribute__((format(printf, 3, 4)));
void Log(LogChannel channel, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The standard-output channel, printf-style.
void LogPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The trace channel, printf-style.
void LogTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));
