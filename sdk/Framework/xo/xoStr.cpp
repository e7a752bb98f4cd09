/*
 * Implements a growable string that starts in an inline buffer and moves to the heap when it needs
 * room, plus static helpers for plain C strings. Appends and assignments go through
 * EnsureCapacity, while most strip and path edits shift or cut the text in place. Whichever way it
 * changes, length must match the text and a terminator must stand at text[length]. The comparison
 * functions share one template, parameterised by how two characters differ. Several formatting
 * functions use static storage, so their results or counts are shared between callers.
 */
#include "xo/xoStr.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "Util/Log.h"

namespace vesk {

// RGBA rows. ColorForIndex masks its index to four bits, so all sixteen rows must exist; those
// from 9 on are opaque black.
float g_color_table[16][4] = {
    {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
};

namespace {

// The row is chosen by the kind of measure, the column by the power of 1024.
const char *units[2][4] = {
    {"B", "KB", "MB", "GB"},
    {"B/s", "KB/s", "MB/s", "GB/s"},
};

struct formatList_t {
    int divisor;
    int count;
};
// Largest divisor first, which FormatNumber relies on. The counts are scratch space that it resets
// on each call.
formatList_t formatList[] = {{1000000000, 0}, {1000000, 0}, {1000, 0}};
const int numFormatList = 3;

const int kWorkSize = 32000;
const int kRotatingSize = 16384;

// Characters are signed bytes, whatever the platform's char.
inline int Sc(char c) { return (signed char)c; }
inline bool IsUpperAscii(int c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLowerAscii(int c) { return c >= 'a' && c <= 'z'; }
inline int Sign(int d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }
inline int FoldPath(int c) {
    if (IsUpperAscii(c)) return c + ('a' - 'A');
    if (c == '\\') return '/';
    return c;
}
// A caret before a space or the end of the string is ordinary text; before any other character,
// another caret included, it forms a two-character code.
inline bool IsColor(const char *s) { return s[0] == '^' && s[1] != '\0' && s[1] != ' '; }
// The cast matters because toupper is undefined for negative values other than EOF.
inline int Upper(char c) { return toupper((unsigned char)c); }
inline bool IsSep(char c) { return c == '/' || c == '\\'; }

// Difference of two characters under the ASCII case folding; 0 when equal.
inline int FoldedDiff(int c1, int c2) {
    int d = c1 - c2;
    if (d == 0) return 0;
    // Moves only capitals to lower case: 'A' against 'a' starts at -32 and becomes 0. For 'A'
    // against 'B' the two shifts cancel and -1 remains.
    if (IsUpperAscii(c1)) {
        d += 'a' - 'A';
        if (d == 0) return 0;
    }
    if (IsUpperAscii(c2)) d -= 'a' - 'A';
    return d;
}

inline int PlainDiff(int c1, int c2) { return c1 - c2; }

// Sign of the first difference between a and b, at most n characters
// in (no bound when n is negative).
template <int (*Diff)(int, int)>
int CompareChars(const char *a, const char *b, int n) {
    int c1, c2;
    do {
        c1 = Sc(*a++);
        c2 = Sc(*b++);
        // The bound is tested before the difference, so exactly n pairs can decide the result. A
        // negative n never reaches the decrement.
        if (n >= 0 && !n--) return 0;
        const int d = Diff(c1, c2);
        // Getting past this with c1 zero means both strings ended together.
        if (d) return Sign(d);
    } while (c1);
    return 0;
}

// Drops trailing zeros and then trailing dots of s[0..n); returns the new length.
int TrimZeros(char *s, int n) {
    while (n > 0 && s[n - 1] == '0') s[--n] = '\0';
    while (n > 0 && s[n - 1] == '.') s[--n] = '\0';
    return n;
}

}  // namespace

// --- storage ---------------------------------------------------------------

void xoStr::ReAllocate(int amount, bool keepOld) {
    int newSize = amount;
    // Rounds up to a multiple of GRANULARITY and keeps an exact multiple as it is. The amount must
    // already include the terminator.
    int mod = amount % GRANULARITY;
    if (mod) newSize = amount + GRANULARITY - mod;
    char *block = new char[newSize];
    if (keepOld && text) {
        memcpy(block, text, (size_t)length);
        block[length] = '\0';
    } else {
        // Only the text is emptied here. length keeps its old value, so a caller that passes
        // keepOld = false has to set it.
        block[0] = '\0';
    }
    // The old block is released only after its text was copied, and the inline buffer must never
    // reach delete[].
    if (text && text != inlineBuffer) delete[] text;
    capacity = newSize;
    text = block;
}

// Returns to the inline buffer but leaves length and capacity alone, so further use needs them
// reset.
void xoStr::FreeData() {
    if (text && text != inlineBuffer) delete[] text;
    text = inlineBuffer;
}

// n excludes the terminator and t need not have one at t[n], which lets Mid append a slice from
// the middle of a string. Zero or negative n does nothing.
void xoStr::AppendBytes(const char *t, int n) {
    if (n <= 0) return;
    // The source may be our own text, which a growth would release.
    bool own = t >= text && t <= text + length;
    std::ptrdiff_t offset = t - text;
    EnsureCapacity(length + n + 1, true);
    if (own) t = text + offset;
    memmove(text + length, t, (size_t)n);
    length += n;
    text[length] = '\0';
}

xoStr &xoStr::operator=(const char *t) {
    if (!t) {
        text[0] = '\0';
        length = 0;
        return *this;
    }
    if (t == text) return *this;
    // Assigning from a pointer into our own text just moves the tail down, terminator included.
    // With "abcdef" and t = text + 2, four characters and the terminator move and length becomes
    // 4. StripPath depends on this.
    if (t > text && t <= text + length) {
        int diff = (int)(t - text);
        memmove(text, t, (size_t)(length - diff) + 1);
        length -= diff;
        return *this;
    }
    int l = (int)strlen(t);
    EnsureCapacity(l + 1, false);
    memcpy(text, t, (size_t)l + 1);
    length = l;
    return *this;
}

// --- pieces ----------------------------------------------------------------

void xoStr::Mid(int start, int n, xoStr &out) const {
    // Clearing comes first, so out must be a different string from this one.
    out.Clear();
    if (start < 0) start = 0;
    if (length == 0 || n <= 0 || start >= length) return;
    // A count that runs past the end is cut to the tail. A negative start was raised to 0 without
    // shortening n, so Mid(-2, 3) of "abcdef" gives "abc".
    if (start + n >= length) n = length - start;
    out.AppendBytes(text + start, n);
}

xoStr xoStr::Mid(int start, int n) const {
    xoStr out;
    Mid(start, n, out);
    return out;
}

int xoStr::Last(char c) const {
    for (int i = length - 1; i >= 0; i--)
        if (text[i] == c) return i;
    return -1;
}

// Case, slash direction and everything from the first dot on do not affect the hash, so "a" and
// "A.tga" both give 97 * 119 = 11543, masked to 279. The result lies in 0 to 1023.
int xoStr::FileNameHash() const {
    unsigned int hash = 0;
    for (int i = 0; text[i] != '\0'; i++) {
        int c = Sc(text[i]);
        if (IsUpperAscii(c)) c += 'a' - 'A';
        if (c == '.') break;
        if (c == '\\') c = '/';
        hash += (unsigned int)(c * (119 + i));
    }
    return (int)(hash & 1023);
}

void xoStr::StripLeading(char c) {
    if (c == '\0') return;
    int n = 0;
    while (n < length && text[n] == c) n++;
    if (n) {
        memmove(text, text + n, (size_t)(length - n) + 1);
        length -= n;
    }
}

void xoStr::StripLeading(const char *s) {
    int l = s ? (int)strlen(s) : 0;
    // An empty prefix must leave here: Cmpn over zero characters reports equality, and the loop
    // below would never end.
    if (l == 0) return;
    while (length >= l && Cmpn(text, s, l) == 0) {
        memmove(text, text + l, (size_t)(length - l) + 1);
        length -= l;
    }
}

bool xoStr::StripLeadingOnce(const char *s) {
    int l = s ? (int)strlen(s) : 0;
    if (l == 0 || length < l || Cmpn(text, s, l) != 0) return false;
    memmove(text, text + l, (size_t)(length - l) + 1);
    length -= l;
    return true;
}

void xoStr::StripTrailing(char c) {
    while (length > 0 && text[length - 1] == c) text[--length] = '\0';
}

void xoStr::StripTrailing(const char *s) {
    int l = s ? (int)strlen(s) : 0;
    // As with the leading form, an empty suffix would match for ever.
    if (l == 0) return;
    while (length >= l && Cmpn(s, text + length - l, l) == 0) {
        length -= l;
        text[length] = '\0';
    }
}

bool xoStr::StripTrailingOnce(const char *s) {
    int l = s ? (int)strlen(s) : 0;
    if (l == 0 || length < l || Cmpn(s, text + length - l, l) != 0) return false;
    length -= l;
    text[length] = '\0';
    return true;
}

// Treats every byte up to the space as white, control characters included. The unsigned cast keeps
// bytes above 127 from looking negative and being stripped.
xoStr &xoStr::StripTrailingWhitespace() {
    while (length > 0 && (unsigned char)text[length - 1] <= ' ') text[--length] = '\0';
    return *this;
}

// Acts only on a leading quote; the closing one is optional.
xoStr &xoStr::StripQuotes() {
    if (length == 0 || text[0] != '"') return *this;
    if (text[length - 1] == '"') text[--length] = '\0';
    // A lone quote was already removed as the closing one, leaving nothing to shift. Otherwise
    // length bytes from text + 1 include the terminator.
    if (length > 0) {
        memmove(text, text + 1, (size_t)length);
        length--;
    }
    return *this;
}

xoStr &xoStr::BackSlashesToSlashes() {
    for (int i = 0; i < length; i++)
        if (text[i] == '\\') text[i] = '/';
    return *this;
}

// Cuts at the last dot, so "a.tar.gz" becomes "a.tar", while StripAbsoluteFileExtension cuts at
// the first and leaves "a".
xoStr &xoStr::StripFileExtension() {
    int i = Last('.');
    if (i >= 0) Truncate(i);
    return *this;
}

xoStr &xoStr::StripAbsoluteFileExtension() {
    for (int i = 0; i < length; i++) {
        if (text[i] == '.') {
            Truncate(i);
            break;
        }
    }
    return *this;
}

// Accepts the extension with or without its dot: "jpg" and ".jpg" both turn "name.tga" into
// "name.jpg". Null only strips.
xoStr &xoStr::SetFileExtension(const char *ext) {
    StripFileExtension();
    if (!ext) return *this;
    if (*ext != '.') *this += '.';
    *this += ext;
    return *this;
}

xoStr &xoStr::DefaultFileExtension(const char *ext) {
    if (Last('.') >= 0 || !ext) return *this;
    if (*ext != '.') *this += '.';
    *this += ext;
    return *this;
}

// A path that starts with a separator is left alone. No separator is put between the two parts, so
// base has to end with one.
xoStr &xoStr::DefaultPath(const char *base) {
    if (length > 0 && IsSep(text[0])) return *this;
    xoStr joined(base);
    joined += *this;
    *this = joined;
    return *this;
}

// Supplies a missing slash and drops one leading slash from part, so "base" and "/a\b" join as
// "base/a/b". An empty string gets no slash in front.
void xoStr::AppendPath(const char *part) {
    if (!part || !*part) return;
    if (length > 0 && text[length - 1] != '/') *this += '/';
    if (*part == '/') part++;
    for (; *part; part++) *this += (*part == '\\') ? '/' : *part;
}

xoStr &xoStr::StripPath() {
    int pos = length;
    while (pos > 0 && !IsSep(text[pos - 1])) pos--;
    if (pos > 0) *this = text + pos;
    return *this;
}

// Removes the separator along with the name: "a/b/c.txt" becomes "a/b". Without a separator the
// string ends up empty.
xoStr &xoStr::StripFilename() {
    int pos = length - 1;
    while (pos > 0 && !IsSep(text[pos])) pos--;
    if (pos < 0) pos = 0;
    Truncate(pos);
    return *this;
}

// Keeps the final separator, unlike StripFilename: "a/b/c.txt" yields "a/b/".
void xoStr::ExtractFilePath(xoStr &out) const {
    int pos = length;
    while (pos > 0 && !IsSep(text[pos - 1])) pos--;
    Mid(0, pos, out);
}

// The search starts before the last character, so a trailing separator stays with the name: "a/b/"
// yields "b/".
void xoStr::ExtractFileName(xoStr &out) const {
    int pos = length - 1;
    while (pos > 0 && !IsSep(text[pos - 1])) pos--;
    if (pos < 0) pos = 0;
    Mid(pos, length - pos, out);
}

// The base ends at the first dot after the folder, so "a/b.tar.gz" yields "b".
void xoStr::ExtractFileBase(xoStr &out) const {
    int pos = length - 1;
    while (pos > 0 && !IsSep(text[pos - 1])) pos--;
    if (pos < 0) pos = 0;
    int end = pos;
    while (end < length && text[end] != '.') end++;
    Mid(pos, end - pos, out);
}

// Yields what follows the last dot, without the dot itself. A string with no dot yields an empty
// result.
void xoStr::ExtractFileExtension(xoStr &out) const {
    int pos = length - 1;
    while (pos > 0 && text[pos - 1] != '.') pos--;
    if (pos <= 0)
        out.Clear();
    else
        Mid(pos, length - pos, out);
}

// The format must consume exactly one double. With "%.1f", 1536 in unit 1 is divided by 1024 and
// gives "1.5 KB".
void xoStr::SetUnit(const char *format, float value, int unit, Measure_t measure) {
    if (unit < 0) unit = 0;
    if (unit > 3) unit = 3;
    int m = (measure == MEASURE_RATE) ? 1 : 0;
    value /= (float)(1 << (10 * unit));
    vesk::sprintf(*this, format, (double)value);
    *this += " ";
    *this += units[m][unit];
}

// Steps up only when the value exceeds the next unit, so exactly 1024 is still shown in bytes. The
// returned unit lets a caller format related values on the same scale through SetUnit.
int xoStr::BestUnit(const char *format, float value, Measure_t measure) {
    int unit = 0;
    while (unit < 3 && value > (float)(1 << (10 * (unit + 1)))) unit++;
    SetUnit(format, value, unit, measure);
    return unit;
}

// One pass from left to right, and inserted text is not searched again: replacing "aa" with "b" in
// "aaa" gives "ba". The result is built apart, so both arguments may point into this string.
void xoStr::Replace(const char *oldText, const char *newText) {
    int l = oldText ? (int)strlen(oldText) : 0;
    if (l == 0) return;
    if (!newText) newText = "";
    xoStr result;
    int i = 0;
    bool changed = false;
    while (i < length) {
        if (i + l <= length && Cmpn(text + i, oldText, l) == 0) {
            result += newText;
            i += l;
            changed = true;
        } else {
            result += text[i++];
        }
    }
    if (changed) *this = result;
}

// --- comparisons -----------------------------------------------------------

int xoStr::Cmp(const char *a, const char *b) { return CompareChars<PlainDiff>(a, b, -1); }

int xoStr::Cmpn(const char *a, const char *b, int n) {
    // A negative n would mean no bound to CompareChars, so it has to stop here.
    if (n <= 0) return 0;
    return CompareChars<PlainDiff>(a, b, n);
}

int xoStr::Icmp(const char *a, const char *b) { return CompareChars<FoldedDiff>(a, b, -1); }

int xoStr::Icmpn(const char *a, const char *b, int n) {
    if (n <= 0) return 0;
    return CompareChars<FoldedDiff>(a, b, n);
}

namespace {
// Where two paths part, a name that goes on into a deeper folder sorts first.
int PathTail(const char *a, const char *b, int d) {
    const char *p = a;
    while (*p && !IsSep(*p)) p++;
    const char *q = b;
    while (*q && !IsSep(*q)) q++;
    // Only the rest of the current component matters. For "a/z/c" against "a/b" the paths part at
    // z and b; the first still has a slash ahead, so the result is -1 although z follows b.
    if (*p && !*q) return -1;
    if (!*p && *q) return 1;
    return Sign(d);
}
}  // namespace

// Slash and backslash count as equal. PathTail receives the pointers at the point of difference,
// not the starts of the paths.
int xoStr::IcmpPath(const char *a, const char *b) {
    for (;;) {
        int c1 = FoldPath(Sc(*a));
        int c2 = FoldPath(Sc(*b));
        if (c1 != c2) return PathTail(a, b, c1 - c2);
        if (!c1) return 0;
        a++;
        b++;
    }
}

int xoStr::IcmpnPath(const char *a, const char *b, int n) {
    for (int i = 0; i < n; i++) {
        int c1 = FoldPath(Sc(*a));
        int c2 = FoldPath(Sc(*b));
        if (c1 != c2) return PathTail(a, b, c1 - c2);
        if (!c1) return 0;
        a++;
        b++;
    }
    return 0;
}

// Codes are skipped before each character on both sides, including several in a row, so "^1Foo"
// equals "foo".
int xoStr::IcmpNoColor(const char *a, const char *b) {
    int c1, c2;
    do {
        while (IsColor(a)) a += 2;
        while (IsColor(b)) b += 2;
        c1 = Sc(*a++);
        c2 = Sc(*b++);
        int d = FoldedDiff(c1, c2);
        if (d) return Sign(d);
    } while (c1);
    return 0;
}

// Allows one leading minus and at most one dot, with no exponent or plus sign. No digit is
// required, so an empty string passes.
bool xoStr::IsNumeric(const char *s) {
    if (*s == '-') s++;
    bool dot = false;
    for (; *s; s++) {
        if (*s >= '0' && *s <= '9') continue;
        if (*s == '.' && !dot) {
            dot = true;
            continue;
        }
        return false;
    }
    return true;
}

bool xoStr::HasLower(const char *s) {
    if (!s) return false;
    for (; *s; s++)
        if (IsLowerAscii(*s)) return true;
    return false;
}

bool xoStr::HasUpper(const char *s) {
    if (!s) return false;
    for (; *s; s++)
        if (IsUpperAscii(*s)) return true;
    return false;
}

// Compacts in place: the write position never overtakes the read position, so no second buffer is
// needed.
char *xoStr::RemoveColors(char *s) {
    char *d = s;
    for (const char *p = s; *p;) {
        if (IsColor(p)) {
            p += 2;
            continue;
        }
        *d++ = *p++;
    }
    *d = '\0';
    return s;
}

int xoStr::LengthWithoutColors(const char *s) {
    if (!s) return 0;
    int n = 0;
    while (*s) {
        if (IsColor(s)) {
            s += 2;
            continue;
        }
        s++;
        n++;
    }
    return n;
}

// Masking accepts any integer, and the digit characters too: '1' is 49, and 49 & 15 is 1.
const float *xoStr::ColorForIndex(int i) { return g_color_table[i & 15]; }

bool xoStr::CheckExtension(const char *name, const char *ext) {
    // Refusing empty strings ensures that both indices below start on a real last character.
    if (!name || !ext || !*name || !*ext) return false;
    int i = (int)strlen(name) - 1;
    int j = (int)strlen(ext) - 1;
    do {
        if (FoldedDiff(Sc(name[i]), Sc(ext[j]))) return false;
        i--;
        j--;
    } while (i > 0 && j > 0);
    return i >= 0;
}

// Here end is the last index searched, inclusive, and -1 means the whole string.
int xoStr::FindChar(const char *s, char c, int start, int end) {
    int len = (int)strlen(s);
    if (end == -1 || end > len - 1) end = len - 1;
    if (start < 0) start = 0;
    for (int i = start; i <= end; i++)
        if (s[i] == c) return i;
    return -1;
}

// Unlike in FindChar, end is exclusive and the match must fit entirely before it. An empty text
// matches at start if that lies within the range.
int xoStr::FindText(const char *s, const char *text, bool caseSensitive, int start, int end) {
    int len = (int)strlen(s);
    if (end == -1 || end > len) end = len;
    if (start < 0) start = 0;
    int l = (int)strlen(text);
    for (int i = start; i <= end - l; i++) {
        int j = 0;
        if (caseSensitive) {
            while (j < l && s[i + j] == text[j]) j++;
        } else {
            while (j < l && Upper(s[i + j]) == Upper(text[j])) j++;
        }
        if (j == l) return i;
    }
    return -1;
}

// Walks filter and name together. Success is decided when the filter runs out, whatever remains of
// the name, so "ab" accepts "abc".
bool xoStr::Filter(const char *filter, const char *name, bool caseSensitive) {
    auto same = [caseSensitive](char a, char b) {
        return caseSensitive ? a == b : Upper(a) == Upper(b);
    };
    while (*filter) {
        if (*filter == '*') {
            filter++;
            // Collects the literal text after the star up to the next wildcard. The first place it
            // occurs in the rest of the name is taken, and later ones are not tried.
            xoStr run;
            while (*filter) {
                if (*filter == '*' || *filter == '?' || (*filter == '[' && filter[1] != '['))
                    break;
                run += *filter;
                if (*filter == '[') filter++;  // "[[" stands for one "["
                filter++;
            }
            // An empty run means the star stands at the end or before another wildcard; the name
            // then stays where it is.
            if (run.Length()) {
                int index = FindText(name, run.c_str(), caseSensitive);
                if (index == -1) return false;
                name += index + run.Length();
            }
        } else if (*filter == '?') {
            if (!*name) return false;
            filter++;
            name++;
        } else if (*filter == '[') {
            if (filter[1] == '[') {
                if (*name != '[') return false;
                filter += 2;
                name++;
                continue;
            }
            if (!*name) return false;
            filter++;
            bool found = false;
            while (*filter && !found) {
                if (*filter == ']' && filter[1] != ']') break;
                // A dash makes a range only with an upper end after it. In "[a-c]" the filter
                // moves on three characters, while in "[a-]" the dash is matched as itself.
                if (filter[1] == '-' && filter[2] && (filter[2] != ']' || filter[3] == ']')) {
                    // Ranges compare upper-cased whatever the case flag.
                    found = Upper(*name) >= Upper(filter[0]) && Upper(*name) <= Upper(filter[2]);
                    filter += 3;
                } else {
                    found = same(*filter, *name);
                    filter++;
                }
            }
            if (!found) return false;
            // A match may come early in the set, so the remaining members are skipped up to the
            // closing bracket.
            while (*filter) {
                if (*filter == ']' && filter[1] != ']') break;
                filter++;
            }
            // An unclosed set stops at the terminator, which must not be stepped over.
            if (*filter) filter++;
            name++;
        } else {
            if (!*name || !same(*filter, *name)) return false;
            filter++;
            name++;
        }
    }
    return true;
}

// Folds case and slashes and stops at the first dot just as FileNameHash does, so the stripped
// name has the same hash as the full one.
void xoStr::StripMediaName(const char *name, xoStr &out) {
    out.Clear();
    for (; *name && *name != '.'; name++) {
        char c = *name;
        if (IsUpperAscii(c)) c = (char)(c + ('a' - 'A'));
        if (c == '\\') c = '/';
        out += c;
    }
}

// Groups digits in threes and right-aligns to at least 11 characters: 1234567 counts 1 million and
// 234 thousands, leaves 567, and becomes "1,234,567" after two blanks. Negative numbers never
// reach a divisor and print without commas. The counts live in the shared formatList, so
// concurrent calls would disturb each other.
xoStr xoStr::FormatNumber(int n) {
    char piece[32];
    xoStr s;
    for (int i = 0; i < numFormatList; i++) formatList[i].count = 0;
    bool hit;
    do {
        hit = false;
        for (int i = 0; i < numFormatList; i++) {
            if (n >= formatList[i].divisor) {
                formatList[i].count++;
                n -= formatList[i].divisor;
                hit = true;
                break;
            }
        }
    } while (hit);
    bool found = false;
    for (int i = 0; i < numFormatList; i++) {
        if (formatList[i].count) {
            snprintf(piece, sizeof(piece), found ? "%3.3i," : "%i,", formatList[i].count);
            s += piece;
            found = true;
        } else if (found) {
            // Once a higher group is printed, an empty one still needs its zeros: 1000005 must
            // read "1,000,005".
            snprintf(piece, sizeof(piece), "%3.3i,", formatList[i].count);
            s += piece;
        }
    }
    snprintf(piece, sizeof(piece), found ? "%3.3i" : "%i", n);
    s += piece;
    if (s.Length() < 11) {
        xoStr padded;
        for (int i = s.Length(); i < 11; i++) padded += ' ';
        padded += s;
        return padded;
    }
    return s;
}

// --- bounded copies and formatting -----------------------------------------

void xoStr::Copynz(char *dest, const char *src, int size) {
    if (!src) {
        LogPrintf("xoStr::Copynz: NULL src\n");
        return;
    }
    if (size < 1) {
        LogPrintf("xoStr::Copynz: destsize < 1\n");
        return;
    }
    // strncpy writes no terminator when src fills the space, hence the explicit one below. With
    // size 4, "abcdef" is stored as "abc".
    strncpy(dest, src, (size_t)size - 1);
    dest[size - 1] = '\0';
}

void xoStr::Append(char *dest, int size, const char *src) {
    int l1 = (int)strlen(dest);
    // Only reports; the size passed on is then below 1, and Copynz refuses to write.
    if (l1 >= size) LogPrintf("xoStr::Append: already overflowed\n");
    Copynz(dest + l1, src, size - l1);
}

// Formats into a work buffer first, so arguments may point into dest. On overflow it returns size,
// not the stored length: ten characters into size 8 return 8 while dest holds 7.
int xoStr::snPrintf(char *dest, int size, const char *format, ...) {
    char buffer[kWorkSize];
    va_list args;
    va_start(args, format);
    int len = ::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (len < 0) buffer[0] = '\0';
    if (len < 0 || len >= kWorkSize) LogPrintf("xoStr::snPrintf: overflowed buffer\n");
    if (len >= size) {
        LogPrintf("xoStr::snPrintf: overflow of %i in %i\n", len, size);
        len = size;
    }
    Copynz(dest, buffer, size);
    return len;
}

// Returns -1 for text that was cut, yet dest still holds the terminated part that fitted.
int xoStr::vsnPrintf(char *dest, int size, const char *format, va_list args) {
    if (size < 1) return -1;
    int len = ::vsnprintf(dest, (size_t)size, format, args);
    dest[size - 1] = '\0';
    if (len < 0 || len >= size) return -1;
    return len;
}

// Results rotate through four static buffers, so a returned string is overwritten by the fourth
// call after it.
const char *xoStr::FloatArrayToString(const float *values, int count, int precision) {
    static int index = 0;
    static char str[4][kRotatingSize];
    char *s = str[index];
    index = (index + 1) & 3;
    s[0] = '\0';
    if (count < 1 || !values) return s;
    if (precision < 0) precision = 0;

    const int room = kRotatingSize;
    char format[16];
    // Builds the real format from the precision: 2 produces "%.2f".
    snPrintf(format, sizeof(format), "%%.%df", precision);
    int n = snPrintf(s, room, format, values[0]);
    if (n < 0) n = 0;
    if (n > room - 1) n = room - 1;  // cut, never past the buffer
    // Trimming is limited to output with decimals, because without a dot "100" would shrink to
    // "1". With them "1.500" becomes "1.5" and "2.000" becomes "2".
    if (precision > 0) n = TrimZeros(s, n);
    snPrintf(format, sizeof(format), " %%.%df", precision);
    for (int i = 1; i < count && n < room - 1; i++) {
        int w = snPrintf(s + n, room - n, format, values[i]);
        if (w < 0) break;
        n += w;
        if (n > room - 1) n = room - 1;
        if (precision > 0) n = TrimZeros(s, n);
    }
    return s;
}

// --- free functions --------------------------------------------------------

char *va(const char *format, ...) {
    // Four buffers let up to four results be used in one expression; a fifth call reuses the
    // first. Longer output is cut to 16383 characters.
    static int index = 0;
    static char buffers[4][kRotatingSize];
    char *buf = buffers[index];
    index = (index + 1) & 3;
    va_list args;
    va_start(args, format);
    int len = ::vsnprintf(buf, kRotatingSize, format, args);
    va_end(args);
    if (len < 0) buf[0] = '\0';
    buf[kRotatingSize - 1] = '\0';
    return buf;
}

// The static buffer is filled before out is assigned, so arguments may point into out's text.
// Output above 31998 characters is cut and returns -1, though out still receives the part that
// fitted.
int vsprintf(xoStr &out, const char *format, va_list args) {
    static char buffer[kWorkSize];
    int len = ::vsnprintf(buffer, kWorkSize - 1, format, args);
    if (len < 0) buffer[0] = '\0';
    buffer[kWorkSize - 2] = '\0';
    buffer[kWorkSize - 1] = '\0';
    out = buffer;
    if (len < 0 || len > kWorkSize - 2) return -1;
    return len;
}

int sprintf(xoStr &out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int len = vsprintf(out, format, args);
    va_end(args);
    return len;
}

}  // namespace vesk
