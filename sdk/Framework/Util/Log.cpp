#include "Util/Log.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {
std::atomic<LogSink *> sSink{nullptr};
std::atomic<bool> sEnabled{true};
}  // namespace

LogSink *SetLogSink(LogSink *sink) { return sSink.exchange(sink); }

void SetLogEnabled(bool enabled) { sEnabled.store(enabled); }

void LogWrite(LogChannel channel, const char *text) {
    if (!sEnabled.load() || !text) return;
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
