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
    // Whether a line written again and again reaches this sink once and is
    // then counted (see LogSayRepeats); a sink of a test gets every line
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

// Repeats: a whole line (one write ending its line) of standard output or
// of the errors, or a fault's line of the trace, that is written again while
// it was written less than a second before is printed once; its repeats are
// counted and said as "<its first line> ... repeated N times", at most once
// a second per line, at the next write, at LogSayRepeats or at exit. The
// default output does so once the program asks (the game does, as it
// starts: a script's command failing in a loop would fill the disk), a sink
// when it says so.
void SetLogRepeatsCounted(bool counted);
void LogSayRepeats(bool all);
// The clock the repeats are timed by, in milliseconds (null: the steady
// clock); for tests.
void SetLogClock(long long (*nowMs)());

void LogWrite(LogChannel channel, const char *text);
void LogV(LogChannel channel, const char *format, va_list args);
void Log(LogChannel channel, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The standard-output channel, printf-style.
void LogPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The trace channel, printf-style.
void LogTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));
