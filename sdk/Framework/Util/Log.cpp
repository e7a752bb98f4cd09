#include "Util/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// Lines written again and again: each is printed once, then counted.
constexpr long long kRepeatWindowMs = 1000;
constexpr size_t kRepeatLines = 32;

struct Repeat {
    LogChannel channel;
    std::string text;
    long long shownAt;  // when the line or its count was last printed
    long long seenAt;   // when it was last written
    long count;         // repeats not yet said
};

long long SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<long long (*)()> sClock{nullptr};
std::atomic<bool> sCounted{false};
std::mutex sRepeatMutex;
std::vector<Repeat> sRepeats;
bool sMidLine[3] = {false, false, false};

long long NowMs() {
    long long (*clock)() = sClock.load();
    return clock ? clock() : SteadyMs();
}

typedef std::vector<std::pair<LogChannel, std::string>> Lines;

void SayCount(Repeat &r, long long now, Lines &out) {
    const size_t end = r.text.find('\n');
    out.emplace_back(r.channel, r.text.substr(0, end) + " ... repeated " + std::to_string(r.count) + " times\n");
    r.count = 0;
    r.shownAt = now;
}

// The counts due (or all of them), under the lock.
void SayDue(long long now, bool all, Lines &out) {
    for (Repeat &r : sRepeats)
        if (r.count > 0 && (all || now - r.shownAt >= kRepeatWindowMs)) SayCount(r, now, out);
}

// Whether a piece is a whole line the repeats are watched for.
bool Watched(LogChannel channel, const char *text, size_t length) {
    if (length == 0 || text[length - 1] != '\n' || sMidLine[channel]) return false;
    return channel != kLogPrint || LogLineReportsFault(text);
}

// False when text is a repeat and is only counted; the lines to print
// first (counts that are due) are added to out.
bool TakeLine(LogChannel channel, const char *text, Lines &out) {
    const size_t length = std::strlen(text);
    std::lock_guard<std::mutex> lock(sRepeatMutex);
    const long long now = NowMs();
    const bool watched = Watched(channel, text, length);
    if (length > 0) sMidLine[channel] = text[length - 1] != '\n';
    SayDue(now, false, out);
    if (!watched) return true;
    Repeat *found = nullptr;
    for (Repeat &r : sRepeats)
        if (r.channel == channel && r.text == text) found = &r;
    if (found && now - found->seenAt < kRepeatWindowMs) {
        ++found->count;
        found->seenAt = now;
        return false;
    }
    if (!found) {
        if (sRepeats.size() < kRepeatLines) {
            sRepeats.push_back(Repeat());
            found = &sRepeats.back();
        } else {
            // The line written longest ago makes room; its count is said first.
            found = &sRepeats.front();
            for (Repeat &r : sRepeats)
                if (r.seenAt < found->seenAt) found = &r;
        }
    }
    if (found->count > 0) SayCount(*found, now, out);
    *found = Repeat{channel, text, now, now, 0};
    return true;
}

void Emit(LogChannel channel, const char *text) {
    if (LogSink *sink = sSink.load()) {
        sink->Write(channel, text);
        return;
    }
    std::FILE *out = channel == kLogOut ? stdout : stderr;
    std::fputs(text, out);
    std::fflush(out);
}

// The counts still unsaid when the program ends, on the default sink only:
// a sink of a test may be gone by then.
struct SayRepeatsAtExit {
    ~SayRepeatsAtExit() {
        if (!sSink.load() && sCounted.load()) LogSayRepeats(true);
    }
} sSayRepeatsAtExit;

}  // namespace

LogSink *SetLogSink(LogSink *sink) {
    // What one reader was shown means nothing to the next.
    std::lock_guard<std::mutex> lock(sRepeatMutex);
    sRepeats.clear();
    for (bool &midLine : sMidLine) midLine = false;
    return sSink.exchange(sink);
}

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

void LogSayRepeats(bool all) {
    Lines out;
    {
        std::lock_guard<std::mutex> lock(sRepeatMutex);
        SayDue(NowMs(), all, out);
    }
    for (const auto &line : out) Emit(line.first, line.second.c_str());
}

void SetLogRepeatsCounted(bool counted) { sCounted.store(counted); }

void SetLogClock(long long (*nowMs)()) {
    std::lock_guard<std::mutex> lock(sRepeatMutex);
    sClock.store(nowMs);
    // Times of one clock mean nothing on another.
    sRepeats.clear();
}

void LogWrite(LogChannel channel, const char *text) {
    if (!sEnabled.load() || !text) return;
    if (channel == kLogPrint && !sTraceEnabled.load() && !KeepTracePiece(text)) return;
    LogSink *sink = sSink.load();
    if (!(sink ? sink->CountsRepeats() : sCounted.load())) {
        Emit(channel, text);
        return;
    }
    Lines first;
    const bool print = TakeLine(channel, text, first);
    for (const auto &line : first) Emit(line.first, line.second.c_str());
    if (print) Emit(channel, text);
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
