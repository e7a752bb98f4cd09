/*
 * Holds a zero-terminated text with its length and the bytes it has room for. A new object starts
 * on its inline buffer through Construct. Code that writes asks EnsureCapacity for room first,
 * counting the terminator, then stores the bytes and brings length and terminator up to date.
 * Copying goes through CopyFrom, and the + operators are a copy followed by an append. Derived
 * types reach length, text and capacity directly and must keep the same order.
 */
#pragma once
// The core library's text type: short texts live inline, longer ones on the
// heap; plus static helpers on plain zero-terminated texts.
#include <cstdarg>
#include <cstring>

namespace vesk {

enum Measure_t { MEASURE_AMOUNT = 0, MEASURE_RATE = 1 };

class xoStr {
public:
    // INLINE_SIZE counts the terminator, so 19 characters fit without a larger buffer.
    enum { INLINE_SIZE = 20, GRANULARITY = 32 };

    xoStr() { Construct(); }
    // Construct has to come first, because the assignment works on an object whose text and
    // capacity are already set.
    xoStr(const char *t) {
        Construct();
        *this = t;
    }
    xoStr(const xoStr &other) {
        Construct();
        CopyFrom(other);
    }
    ~xoStr() { FreeData(); }

    xoStr &operator=(const xoStr &other) {
        // Assigning a text to itself must skip CopyFrom, whose memcpy may not be given overlapping
        // source and target.
        if (this != &other) CopyFrom(other);
        return *this;
    }
    xoStr &operator=(const char *t);

    int Length() const { return length; }
    const char *c_str() const { return text; }
    char operator[](int i) const { return text[i]; }
    // The index is not checked. Writing '\0' here shortens what c_str() shows but leaves length as
    // it was; use Truncate to cut a text.
    char &operator[](int i) { return text[i]; }

    // Keeps the room made so far, so a text that is cleared and filled again need not grow again.
    void Clear() {
        EnsureCapacity(1, true);
        text[0] = '\0';
        length = 0;
    }
    // The amount is in bytes, terminator included, and room is never reduced here. Pass keepOld as
    // false only when the whole text is about to be overwritten. Growing may move the text, so a
    // pointer taken earlier from c_str() must be fetched again.
    void EnsureCapacity(int amount, bool keepOld = true) {
        if (amount > capacity) ReAllocate(amount, keepOld);
    }
    // Only shortens: a negative n empties the text, and an n at or past length changes nothing.
    void Truncate(int n) {
        if (n < 0) n = 0;
        if (n < length) {
            length = n;
            text[n] = '\0';
        }
    }

    // A null pointer appends nothing.
    xoStr &operator+=(const char *t) {
        if (t) AppendBytes(t, (int)strlen(t));
        return *this;
    }
    xoStr &operator+=(const xoStr &s) {
        AppendBytes(s.text, s.length);
        return *this;
    }
    xoStr &operator+=(char c) {
        // Two more bytes: the new character and the terminator. At length 18 that is 20 and still
        // fits inline; at length 19 it is 21 and the text must grow.
        EnsureCapacity(length + 2, true);
        text[length++] = c;
        text[length] = '\0';
        return *this;
    }

    friend xoStr operator+(const xoStr &a, const xoStr &b) {
        xoStr r(a);
        r += b;
        return r;
    }
    friend xoStr operator+(const xoStr &a, const char *b) {
        xoStr r(a);
        r += b;
        return r;
    }
    friend xoStr operator+(const char *a, const xoStr &b) {
        xoStr r(a);
        r += b;
        return r;
    }
    friend xoStr operator+(const xoStr &a, char b) {
        xoStr r(a);
        r += b;
        return r;
    }

    xoStr Left(int n) const { return Mid(0, n); }
    xoStr Right(int n) const {
        // Asking for the full length or more gives a copy of the whole text, which keeps the start
        // passed to Mid from going negative. For length 9 and n 3 the call is Mid(6, 3).
        if (n >= length) return *this;
        return Mid(length - n, n);
    }

    void Mid(int start, int n, xoStr &out) const;
    xoStr Mid(int start, int n) const;
    int Last(char c) const;
    int FileNameHash() const;

    void StripLeading(char c);
    void StripLeading(const char *s);
    bool StripLeadingOnce(const char *s);
    void StripTrailing(char c);
    void StripTrailing(const char *s);
    bool StripTrailingOnce(const char *s);
    xoStr &StripTrailingWhitespace();
    xoStr &StripQuotes();
    xoStr &BackSlashesToSlashes();
    xoStr &StripFileExtension();
    xoStr &StripAbsoluteFileExtension();
    xoStr &SetFileExtension(const char *ext);
    xoStr &DefaultFileExtension(const char *ext);
    xoStr &DefaultPath(const char *base);
    void AppendPath(const char *part);
    xoStr &StripPath();
    xoStr &StripFilename();
    void ExtractFilePath(xoStr &out) const;
    void ExtractFileName(xoStr &out) const;
    void ExtractFileBase(xoStr &out) const;
    void ExtractFileExtension(xoStr &out) const;

    void SetUnit(const char *format, float value, int unit, Measure_t measure);
    int BestUnit(const char *format, float value, Measure_t measure);
    void Replace(const char *oldText, const char *newText);

    void ReAllocate(int amount, bool keepOld);
    void FreeData();

    // Static helpers on plain texts; comparisons return -1, 0 or 1.
    static int Cmp(const char *a, const char *b);
    static int Cmpn(const char *a, const char *b, int n);
    static int Icmp(const char *a, const char *b);
    static int Icmpn(const char *a, const char *b, int n);
    static int IcmpPath(const char *a, const char *b);
    static int IcmpnPath(const char *a, const char *b, int n);
    static int IcmpNoColor(const char *a, const char *b);
    static bool IsNumeric(const char *s);
    static bool HasLower(const char *s);
    static bool HasUpper(const char *s);
    static char *RemoveColors(char *s);
    static int LengthWithoutColors(const char *s);
    static const float *ColorForIndex(int i);
    static bool CheckExtension(const char *name, const char *ext);
    static int FindChar(const char *s, char c, int start = 0, int end = -1);
    static int FindText(const char *s, const char *text, bool caseSensitive = true, int start = 0,
                        int end = -1);
    static bool Filter(const char *filter, const char *name, bool caseSensitive);
    static void StripMediaName(const char *name, xoStr &out);
    static xoStr FormatNumber(int n);
    static void Copynz(char *dest, const char *src, int size);
    static void Append(char *dest, int size, const char *src);
    static int snPrintf(char *dest, int size, const char *format, ...)
        __attribute__((format(printf, 3, 4)));
    static int vsnPrintf(char *dest, int size, const char *format, va_list args);
    static const char *FloatArrayToString(const float *values, int count, int precision);
    static void InitMemory() {}
    static void ShutdownMemory() {}
    static void PurgeMemory() {}

protected:
    int length;
    char *text;
    // Bytes available at text, terminator included, so it must stay at least length + 1.
    int capacity;
    char inlineBuffer[INLINE_SIZE];

private:
    // Points text into the object itself, which is why a memberwise copy would not do: the copy's
    // text would point into the other object's buffer.
    void Construct() {
        length = 0;
        text = inlineBuffer;
        capacity = INLINE_SIZE;
        inlineBuffer[0] = '\0';
    }
    void CopyFrom(const xoStr &other) {
        // The old bytes are overwritten at once, so they need not be kept when the text grows.
        EnsureCapacity(other.length + 1, false);
        // Copies by the stored length plus the terminator, so a zero byte inside the text is
        // carried over too.
        memcpy(text, other.text, (size_t)other.length + 1);
        length = other.length;
    }
    void AppendBytes(const char *t, int n);
};

// Formats into the next of four rotating 16384-byte buffers (longer results are cut).
char *va(const char *format, ...) __attribute__((format(printf, 1, 2)));
int sprintf(xoStr &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
int vsprintf(xoStr &out, const char *format, va_list args);

extern float g_color_table[16][4];

}  // namespace vesk
