#include "Util/Log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::atomic<LogSink *> sSink{nullptr};
std::atomic<bool> sEnabled{true};
std::atomic<bool> sTraceEnabled{false};
// The trace's line in progress: whether its last piece ended mid-line, and
// whether that line is being kept.
std::atomic<bool> sTraceMidLine{false};
std::atomic<bool> sTraceLineKept{false};

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }

// Whether a trace piece goes out while the trace is off: a fault's line, or
// the rest of one. A fault's line after a piece that lacked its line end
// still goes out.
bool KeepTracePiece(const char *text) {
    const bool kept = LogLineReportsFault(text) || (sTraceMidLine.load() && sTraceLineKept.load());
    const size_t length = std::strlen(text);
    const bool midLine = length > 0 ? text[length - 1] != '\n' : sTraceMidLine.load();
    sTraceLineKept.store(kept);
    sTraceMidLine.store(midLine);
    return kept;
}
}  // namespace

LogSink *SetLogSink(LogSink *sink) { return sSink.exchange(sink); }

void SetLogEnabled(bool enabled) { sEnabled.store(enabled); }

void SetLogTraceEnabled(bool enabled) { sTraceEnabled.store(enabled); }

bool IsLogTraceEnabled() { return sTraceEnabled.load(); }

bool LogLineReportsFault(const char *text) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    // The words before the first colon: "ERROR", "LUA ERROR", "ZGUARD ERROR",
    // "WARNING", "Warning".
    const char *colon = text;
    while (IsLetter(*colon) || *colon == ' ') ++colon;
    if (*colon != ':' || colon == text) return false;
    const std::string head(text, colon);
    if (head == "Warning") return true;
    for (char c : head)
        if (!IsUpper(c) && c != ' ') return false;
    return head.find("ERROR") != std::string::npos || head.find("WARNING") != std::string::npos;
}

void LogWrite(LogChannel channel, const char *text) {
    if (!sEnabled.load() || !text) return;
    if (channel == kLogPrint && !sTraceEnabled.load() && !KeepTracePiece(text)) return;
    if (LogSink *sink = sSink.load()) {
        sink->Write(channel, text);
        return;
    }
    std::FILE *out = channel == kLogOut ? stdout : stderr;
    std::fputs(text, out);
    std::fflush(out);
}

void LogV(LogChannel channel, const char *format, va_list args) {
    if (!sEnabled.load() || !format) return;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        LogWrite(channel, small);
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), format, args);
    big.resize(size_t(n));
    LogWrite(channel, big.c_str());
}

void Log(LogChannel channel, const char *format, ...) {
    va_list args;
    va_start(args, format);
    LogV(channel, format, args);
    va_end(args);
}

void LogPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    LogV(kLogOut, format, args);
    va_end(args);
}

void LogTrace(const char *format, ...) {
    va_list args;
    va_start(args, format);
    LogV(kLogPrint, format, args);
    va_end(args);
}
