#include "Util/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Util/PrintableText.h"

namespace {
std::atomic<LogSink *> sSink{nullptr};
std::atomic<bool> sEnabled{true};
std::atomic<bool> sTraceEnabled{false};
// The trace's line in progress: whether its last piece ended mid-line, and
// whether that line is being kept.
std::atomic<bool> sTraceMidLine{false};
std::atomic<bool> sTraceLineKept{false};

// The most a printed line holds, and a write.
constexpr size_t kLineBytes = 400;
constexpr size_t kWriteBytes = 8192;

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

// Every line is held to kLineBytes (a cut line says how much went) and a
// whole write to kWriteBytes; bytes that are not printable text are written
// as "\xNN". A script decides what many lines hold, and a log line of
// megabytes or of terminal controls helps no reader.
bool Printable(unsigned char c) { return (c >= 32 && c < 127) || c == '\n' || c == '\t'; }

// Where each channel's line stands: a line written in pieces is held to
// the same bound as one written whole.
std::atomic<size_t> sLineAt[3];

bool WithinBounds(const char *text, size_t lineAt) {
    size_t line = lineAt, total = 0;
    for (const char *c = text; *c; ++c) {
        if (!Printable((unsigned char)*c)) return false;
        line = *c == '\n' ? 0 : line + 1;
        if (line > kLineBytes || ++total > kWriteBytes) return false;
    }
    return true;
}

// A line past the bound whose cut has been said: the rest of it goes
// silently, whatever pieces it comes in.
constexpr size_t kCutSaid = kLineBytes + 1;

// The text within the bounds; lineAt is where its channel's line stood, and
// becomes where it stands after the text.
std::string Bounded(const char *text, size_t &lineAt) {
    std::string out;
    const size_t length = std::strlen(text);
    size_t line = lineAt, i = 0;
    for (; i < length && out.size() < kWriteBytes; ++i) {
        const unsigned char c = (unsigned char)text[i];
        if (c == '\n') {
            out += '\n';
            line = 0;
            continue;
        }
        if (line >= kLineBytes) {
            // The rest of this line goes, said in its place once.
            size_t end = i;
            while (end < length && text[end] != '\n') ++end;
            if (line == kLineBytes) out += "... (" + std::to_string(end - i) + " bytes cut)";
            line = kCutSaid;
            i = end - 1;
            continue;
        }
        if (Printable(c)) {
            out += char(c);
            ++line;
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            line = std::min(line + 4, kLineBytes);
        }
    }
    if (i < length) {
        out += "... (" + std::to_string(length - i) + " bytes cut)";
        line = kCutSaid;
        if (text[length - 1] == '\n') {
            out += '\n';
            line = 0;
        }
    }
    lineAt = line;
    return out;
}

// Lines from one source written again and again: the first few a second
// print, the rest are counted.
constexpr long long kWindowMs = 1000;
constexpr int kFewPerWindow = 5;
constexpr size_t kSources = 64;
// A shape is cut here: past it a line's words are its own.
constexpr size_t kShapeBytes = 120;
// The lines of all sources printed in one second share this many bytes;
// past it they are counted in their sources too. With the counts (each
// naming its line in at most kCountShownBytes) many sources at once still
// write well under a megabyte a minute.
constexpr size_t kBytesPerWindow = 8192;
constexpr size_t kCountShownBytes = 80;

struct Source {
    LogChannel channel;
    std::string key;
    long long windowStart;  // when its second began
    int shown;              // lines printed in that second
    long count;             // lines counted and not yet said
    std::string last;       // the last one counted, its first line
};

long long SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<long long (*)()> sClock{nullptr};
std::atomic<bool> sCounted{false};
std::mutex sRepeatMutex;
std::vector<Source> sSources;
// Lines of sources past the table's room share this one.
Source sOthers;
// The second the sources' shared bytes are counted in.
long long sSharedStart = 0;
size_t sSharedBytes = 0;
bool sMidLine[3] = {false, false, false};

long long NowMs() {
    long long (*clock)() = sClock.load();
    return clock ? clock() : SteadyMs();
}

typedef std::vector<std::pair<LogChannel, std::string>> Lines;

void SayCount(Source &s, Lines &out) {
    out.emplace_back(s.channel, s.last + " ... " + std::to_string(s.count) + " more like it\n");
    s.count = 0;
}

// A source whose second is over starts another; its count is said first.
void Roll(Source &s, long long now, Lines &out) {
    if (now - s.windowStart < kWindowMs) return;
    if (s.count > 0) SayCount(s, out);
    s.windowStart = now;
    s.shown = 0;
}

// The counts due (or all of them), under the lock.
void SayDue(long long now, bool all, Lines &out) {
    for (Source &s : sSources) {
        if (all && s.count > 0) SayCount(s, out);
        Roll(s, now, out);
    }
    if (all && sOthers.count > 0) SayCount(sOthers, out);
    Roll(sOthers, now, out);
}

// Whether a piece is a whole line the sources are watched for.
bool Watched(LogChannel channel, const char *text, size_t length) {
    if (length == 0 || text[length - 1] != '\n' || sMidLine[channel]) return false;
    return channel != kLogPrint || LogLineReportsFault(text);
}

// The source a line has, without a format to tell: its first line with the
// numbers and quoted names taken out, which differ from one time to the next.
std::string Shape(const char *text) {
    std::string shape;
    char quote = 0;
    for (const char *c = text; *c && *c != '\n' && shape.size() < kShapeBytes; ++c) {
        if (quote) {
            if (*c == quote) {
                quote = 0;
                shape += *c;
            }
            continue;
        }
        if (*c >= '0' && *c <= '9') {
            if (shape.empty() || shape.back() != '#') shape += '#';
            continue;
        }
        if (*c == '\'' || *c == '"') quote = *c;
        shape += *c;
    }
    return shape;
}

// A format with no words of its own ("%s\n") says nothing of where a line
// comes from.
bool IsBareFormat(const char *format) {
    for (const char *c = format; *c; ++c) {
        if (*c == '%' && c[1] == 's') {
            ++c;
            continue;
        }
        if (*c != '\n' && *c != ' ' && *c != ':') return false;
    }
    return true;
}

Source *Find(LogChannel channel, const std::string &key, long long now) {
    for (Source &s : sSources)
        if (s.channel == channel && s.key == key) return &s;
    if (sSources.size() >= kSources) {
        // A source quiet for a whole second makes room.
        for (size_t i = 0; i < sSources.size(); ++i) {
            Source &s = sSources[i];
            if (s.count == 0 && now - s.windowStart >= kWindowMs) {
                s = sSources.back();
                sSources.pop_back();
                break;
            }
        }
    }
    if (sSources.size() >= kSources) return &sOthers;
    sSources.push_back(Source{channel, key, now, 0, 0, std::string()});
    return &sSources.back();
}

// False when text is only counted; the lines to print first (counts that
// are due) are added to out.
bool TakeLine(LogChannel channel, const char *source, const char *text, Lines &out) {
    const size_t length = std::strlen(text);
    std::lock_guard<std::mutex> lock(sRepeatMutex);
    const long long now = NowMs();
    const bool watched = Watched(channel, text, length);
    if (length > 0) sMidLine[channel] = text[length - 1] != '\n';
    SayDue(now, false, out);
    if (!watched) return true;
    Source *s = Find(channel, source ? std::string(source) : Shape(text), now);
    if (s == &sOthers) sOthers.channel = channel;
    Roll(*s, now, out);
    if (now - sSharedStart >= kWindowMs) {
        sSharedStart = now;
        sSharedBytes = 0;
    }
    if (s->shown < kFewPerWindow && sSharedBytes + length <= kBytesPerWindow) {
        ++s->shown;
        sSharedBytes += length;
        return true;
    }
    ++s->count;
    // Its first line with words (some lines open with blank ones), short.
    const char *first = text + std::strspn(text, "\n");
    const size_t firstLength = std::strcspn(first, "\n");
    s->last.assign(first, std::min(firstLength, kCountShownBytes));
    if (firstLength > kCountShownBytes) s->last += "...";
    return false;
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
    sSources.clear();
    sOthers = Source();
    sSharedStart = 0;
    sSharedBytes = 0;
    for (bool &midLine : sMidLine) midLine = false;
    for (std::atomic<size_t> &at : sLineAt) at.store(0);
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
    sSources.clear();
    sOthers = Source();
    sSharedStart = 0;
    sSharedBytes = 0;
}

namespace {

void WriteFrom(LogChannel channel, const char *source, const char *raw) {
    if (!sEnabled.load() || !raw) return;
    std::string bounded;
    const char *text = raw;
    size_t lineAt = sLineAt[channel].load(std::memory_order_relaxed);
    if (!WithinBounds(raw, lineAt)) {
        bounded = Bounded(raw, lineAt);
        text = bounded.c_str();
    } else if (const char *end = std::strrchr(raw, '\n')) {
        lineAt = std::strlen(end + 1);
    } else {
        lineAt += std::strlen(raw);
    }
    sLineAt[channel].store(lineAt, std::memory_order_relaxed);
    // A piece cut to nothing (the rest of a line already cut) is not written.
    if (!*text && *raw) return;
    if (channel == kLogPrint && !sTraceEnabled.load() && !KeepTracePiece(text)) return;
    LogSink *sink = sSink.load();
    if (!(sink ? sink->CountsRepeats() : sCounted.load())) {
        Emit(channel, text);
        return;
    }
    Lines first;
    const bool print = TakeLine(channel, source, text, first);
    for (const auto &line : first) Emit(line.first, line.second.c_str());
    if (print) Emit(channel, text);
}

// One conversion of a format, printed with its own argument.
template <class T>
void PutConversion(std::string &out, const std::string &conversionText, int stars, int width, int precision, T value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const auto print = [&](char *buffer, size_t size) {
        if (stars == 2) return std::snprintf(buffer, size, conversionText.c_str(), width, precision, value);
        if (stars == 1) return std::snprintf(buffer, size, conversionText.c_str(), width < 0 ? precision : width, value);
        return std::snprintf(buffer, size, conversionText.c_str(), value);
    };
#pragma GCC diagnostic pop
    char small[128];
    const int n = print(small, sizeof small);
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    print(&big[0], big.size());
    out.append(big, 0, size_t(n));
}

// A format's text with each argument printed as printf prints it, except
// that what a %s or %c puts in stays one piece of the line: its line breaks
// and other control bytes are written as escapes (vesk::PrintableText). The
// format's own words and line ends are the program's; the text it quotes
// (a name a script gave, a file's contents) is not, and must never read as
// a line of the program's own.
std::string FormatHoldingArguments(const char *format, va_list args) {
    std::string out;
    va_list ap;
    va_copy(ap, args);
    for (const char *p = format; *p;) {
        if (*p != '%') {
            const char *next = std::strchr(p, '%');
            const size_t n = next ? size_t(next - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const char *start = p++;
        bool left = false;
        while (*p && std::strchr("-+ #0'", *p)) left = left || *p++ == '-';
        int stars = 0, width = -1, precision = -1;
        if (*p == '*') {
            width = va_arg(ap, int);
            ++stars;
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') width = (width < 0 ? 0 : width * 10) + (*p++ - '0');
        }
        bool starPrecision = false;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = va_arg(ap, int);
                starPrecision = true;
                ++stars;
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
            }
        }
        // The length: hh h l ll z j t L.
        int longs = 0;
        char size = 0;
        for (; *p && std::strchr("hlzjtL", *p); ++p) {
            if (*p == 'l') ++longs;
            else size = *p;
        }
        const char conversion = *p ? *p++ : '\0';
        const std::string conversionText(start, p);
        const int starWidth = stars == 2 || (stars == 1 && !starPrecision) ? width : -1;
        const int starPrec = starPrecision ? precision : -1;
        switch (conversion) {
            case 'd':
            case 'i':
                if (size == 'z' || size == 't') PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, ptrdiff_t));
                else if (size == 'j') PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, intmax_t));
                else if (longs >= 2) PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, long long));
                else if (longs == 1) PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, long));
                else PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, int));
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                if (size == 'z' || size == 't') PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, size_t));
                else if (size == 'j') PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, uintmax_t));
                else if (longs >= 2)
                    PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, unsigned long long));
                else if (longs == 1) PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, unsigned long));
                else PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, unsigned));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (size == 'L') PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, long double));
                else PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, double));
                break;
            case 'p':
                PutConversion(out, conversionText, stars, starWidth, starPrec, va_arg(ap, void *));
                break;
            case 'c':
            case 's': {
                char one = 0;
                const char *text;
                size_t length;
                if (conversion == 'c') {
                    one = char(va_arg(ap, int));
                    text = &one;
                    length = 1;
                } else {
                    text = va_arg(ap, const char *);
                    if (!text) text = "(null)";
                    length = precision >= 0 ? strnlen(text, size_t(precision)) : std::strlen(text);
                }
                const std::string shown = vesk::PrintableText(text, length, size_t(-1));
                const size_t pad = width > 0 && size_t(width) > shown.size() ? size_t(width) - shown.size() : 0;
                if (!left) out.append(pad, ' ');
                out += shown;
                if (left) out.append(pad, ' ');
                break;
            }
            default:
                // Nothing the program writes (%n included): the conversion as it stands.
                out += conversionText;
                break;
        }
    }
    va_end(ap);
    return out;
}

// A whole trace line that its format alone shows will be dropped (the trace
// off, no fault's words before the format's first argument, the line before
// it ended): dropped here, without formatting it, with what dropping it
// would have left (the line ended). Its arguments hold no line break, so its
// text ends its line where the format does.
bool DroppedTraceLine(LogChannel channel, const char *format) {
    if (channel != kLogPrint || sTraceEnabled.load() || (sTraceMidLine.load() && sTraceLineKept.load())) return false;
    const size_t length = std::strlen(format);
    if (length == 0 || format[length - 1] != '\n') return false;
    const char *head = format;
    while (*head == ' ' || *head == '\t' || *head == '\n' || *head == '\r') ++head;
    const char *end = head;
    while (IsLetter(*end) || *end == ' ') ++end;
    // The words before a colon decide; an argument before that point could
    // still make them a fault's.
    if (*end == '%' || *end == '\0') return false;
    const std::string prefix(format, size_t(end - format) + 1);
    if (LogLineReportsFault(prefix.c_str())) return false;
    sTraceLineKept.store(false);
    sTraceMidLine.store(false);
    sLineAt[kLogPrint].store(0, std::memory_order_relaxed);
    return true;
}

void FormatFrom(LogChannel channel, const char *source, const char *format, va_list args) {
    if (!sEnabled.load() || !format) return;
    // A format with words of its own holds its arguments to pieces of its
    // lines, and is where the line comes from; one that says nothing itself
    // ("%s\n") writes a line made elsewhere, as it is.
    if (!IsBareFormat(format)) {
        if (DroppedTraceLine(channel, format)) return;
        if (!source) source = format;
        const std::string text = FormatHoldingArguments(format, args);
        WriteFrom(channel, source, text.c_str());
        return;
    }
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        WriteFrom(channel, source, small);
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), format, args);
    big.resize(size_t(n));
    WriteFrom(channel, source, big.c_str());
}

}  // namespace

void LogWrite(LogChannel channel, const char *text) { WriteFrom(channel, nullptr, text); }

void LogWriteFrom(LogChannel channel, const char *source, const char *text) { WriteFrom(channel, source, text); }

void LogV(LogChannel channel, const char *format, va_list args) { FormatFrom(channel, nullptr, format, args); }

void LogFrom(LogChannel channel, const char *source, const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatFrom(channel, source, format, args);
    va_end(args);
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
