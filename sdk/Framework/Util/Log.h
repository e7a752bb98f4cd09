#pragma once
#include <cstdarg>

// The one path every printed line of the program takes. The default sink
// sends the standard-output lines to stdout and the platform's debug lines
// to stderr; tests install a sink of their own, fuzz targets switch it off.
enum LogChannel {
    kLogOut,    // lines a reader of standard output sees
    kLogPrint,  // the platform's debug trace (DebugPrint)
    kLogError,  // the platform's warnings and errors (DebugError)
};

class LogSink {
public:
    virtual ~LogSink() {}
    virtual void Write(LogChannel channel, const char *text) = 0;
};

// Installs a sink (null restores the default) and returns the one before.
LogSink *SetLogSink(LogSink *sink);
// Off: every line is dropped unformatted (fuzzing).
void SetLogEnabled(bool enabled);

void LogWrite(LogChannel channel, const char *text);
void LogV(LogChannel channel, const char *format, va_list args);
void Log(LogChannel channel, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The standard-output channel, printf-style.
void LogPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
