/*
 * Turns a zero-terminated text, read from a file or lent by the caller, into names, numbers,
 * strings, literals and punctuation. ReadToken is the centre: it hands back an unread token if one
 * waits, otherwise it skips blanks and comments and picks a reader by the first character. The
 * readers share one cursor and one line count, and on success leave the cursor just past what they
 * took. A source must be loaded before tokens are read, and freed before another is loaded.
 * Punctuation is matched through index tables built for the current set.
 */
#include "xo/xoLexer.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Util/Log.h"
#include "xo/xoHeap.h"

namespace vesk {

// The null row ends the set. Identifiers start at 1, which leaves 0 free as the "not found" answer
// of GetPunctuationId. Rows may stand in any length order, since CreatePunctuationTable sorts them
// into chains.
const punctuation_s default_punctuations[] = {
    {">>=", 1}, {"<<=", 2}, {"...", 3}, {"##", 4},  {"&&", 5},  {"||", 6},  {">=", 7},  {"<=", 8},
    {"==", 9},  {"!=", 10}, {"*=", 11}, {"/=", 12}, {"%=", 13}, {"+=", 14}, {"-=", 15}, {"++", 16},
    {"--", 17}, {"&=", 18}, {"|=", 19}, {"^=", 20}, {">>", 21}, {"<<", 22}, {"->", 23}, {"::", 24},
    {".*", 25}, {"*", 26},  {"/", 27},  {"%", 28},  {"+", 29},  {"-", 30},  {"=", 31},  {"&", 32},
    {"|", 33},  {"^", 34},  {"~", 35},  {"!", 36},  {">", 37},  {"<", 38},  {".", 39},  {",", 40},
    {";", 41},  {":", 42},  {"?", 43},  {"(", 44},  {")", 45},  {"{", 46},  {"}", 47},  {"[", 48},
    {"]", 49},  {"\\", 50}, {"#", 51},  {"$", 52},  {nullptr, 0},
};

namespace {

// Must equal the number of rows before the null one. The chain array has one entry per row, so a
// row added without raising this could be written past its end.
constexpr int kDefaultRows = 52;
int default_punctuationtable[256];
int default_nextpunctuation[kDefaultRows + 1];
// The default tables are filled once and then shared by the lexers that use the default set, so
// they must not be freed or changed for one of them.
bool default_setup = false;

// Codes 1 to 32 and 128 to 255; the caller tells the end (0) apart.
inline bool IsWhite(char c) { return (unsigned char)c <= ' ' || (unsigned char)c >= 128; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

char xoLexer::baseFolder[256];

// Only for a fresh object: it overwrites the pointers without freeing what they held.
void xoLexer::Init(int newFlags) {
    loaded = 0;
    allocated = 0;
    buffer = cursor = end = lastCursor = nullptr;
    whiteSpaceStart = whiteSpaceEnd = nullptr;
    fileTime = 0;
    length = 0;
    line = lastLine = 0;
    tokenAvailable = 0;
    flags = newFlags;
    punctuations = nullptr;
    punctuationTable = nullptr;
    nextPunctuation = nullptr;
    next = nullptr;
    hadError = false;
    // Has to come after the table pointers are nulled, because building the default set first
    // releases tables that are not the shared ones and would act on garbage pointers.
    SetPunctuations(nullptr);
}

xoLexer::xoLexer() { Init(0); }

xoLexer::xoLexer(int newFlags) { Init(newFlags); }

// A failed load is not reported from here; the lexer simply stays unloaded, and reading from it
// returns 0.
xoLexer::xoLexer(const char *name, int newFlags) {
    Init(newFlags);
    LoadFile(name);
}

xoLexer::xoLexer(const char *text, int textLength, const char *name, int newFlags) {
    Init(newFlags);
    LoadMemory(text, textLength, name, 1);
}

xoLexer::~xoLexer() { FreeSource(); }

void xoLexer::SetBaseFolder(const char *path) { xoStr::Copynz(baseFolder, path ? path : "", sizeof baseFolder); }

// Takes a whole file into a buffer the lexer owns. The state is changed only after the read has
// succeeded, so a failure leaves the lexer as it was and able to load something else.
int xoLexer::LoadFile(const char *name) {
    if (loaded) {
        LogPrintf("xoLexer::LoadFile: another script already loaded\n");
        return 0;
    }
    if (!name) return 0;
    FILE *fp = fopen(name, "rb");
    if (!fp) return 0;
    // A folder opens but has no size and gives no bytes; refuse it with
    // anything else that cannot be read whole.
    long size = -1;
    if (fseek(fp, 0, SEEK_END) == 0) size = ftell(fp);
    // INT_MAX itself is refused because one more byte is needed for the terminator and the sum has
    // to fit an int.
    if (size < 0 || size >= INT_MAX || fseek(fp, 0, SEEK_SET) != 0) {
        fclose(fp);
        return 0;
    }
    char *data = (char *)Mem_Alloc((int)size + 1);
    if (!data) {
        fclose(fp);
        return 0;
    }
    const size_t got = size ? fread(data, 1, (size_t)size, fp) : 0;
    fclose(fp);
    if (got != (size_t)size) {
        Mem_Free(data);
        return 0;
    }
    // The readers stop at this zero and do not compare the cursor with end, so the buffer must
    // carry it. An empty file becomes a text of just the terminator.
    data[size] = '\0';

    fileName = name;
    buffer = data;
    length = (int)size;
    cursor = lastCursor = buffer;
    end = buffer + length;
    whiteSpaceStart = whiteSpaceEnd = nullptr;
    tokenAvailable = 0;
    line = lastLine = 1;
    fileTime = 0;
    allocated = 1;
    loaded = 1;
    return 1;
}

// Borrows the text without copying it: the caller must keep it alive and unchanged while the lexer
// is in use. It also has to be zero-terminated, as textLength does not stop the readers.
int xoLexer::LoadMemory(const char *text, int textLength, const char *name, int startLine) {
    if (loaded) {
        LogPrintf("xoLexer::LoadMemory: another script already loaded\n");
        return 0;
    }
    if (!text || textLength < 0) return 0;
    fileName = name ? name : "";
    buffer = text;
    length = textLength;
    cursor = lastCursor = buffer;
    end = buffer + length;
    whiteSpaceStart = whiteSpaceEnd = nullptr;
    tokenAvailable = 0;
    line = lastLine = startLine;
    fileTime = 0;
    // Keeps FreeSource from releasing memory that belongs to the caller.
    allocated = 0;
    loaded = 1;
    return 1;
}

// Frees only tables made for a custom set. Pointers to the shared default tables are left in
// place, so a lexer on the default set can go on reading after a new load without a rebuild.
void xoLexer::ReleaseOwnTables() {
    if (punctuationTable && punctuationTable != default_punctuationtable) {
        Mem_Free(punctuationTable);
        punctuationTable = nullptr;
    }
    if (nextPunctuation && nextPunctuation != default_nextpunctuation) {
        Mem_Free(nextPunctuation);
        nextPunctuation = nullptr;
    }
}

void xoLexer::FreeSource() {
    ReleaseOwnTables();
    if (allocated) {
        Mem_Free(const_cast<char *>(buffer));
        buffer = nullptr;
        allocated = 0;
    }
    tokenAvailable = 0;
    unreadToken.Clear();
    // Clearing this is what lets LoadFile and LoadMemory accept a new source.
    loaded = 0;
}

// Goes back to the start of the same source. The punctuation set, the flags and hadError stay as
// they are, but a waiting unread token is dropped, since it would otherwise come out ahead of the
// first one.
void xoLexer::Reset() {
    cursor = lastCursor = buffer;
    whiteSpaceStart = whiteSpaceEnd = nullptr;
    tokenAvailable = 0;
    line = lastLine = 1;
    unreadToken.Clear();
}

void xoLexer::Report(bool error, const char *format, va_list args) {
    // Recorded before the flags are looked at, so an error silenced by LEXER_NO_ERRORS can still
    // be noticed by the owner.
    if (error) hadError = true;
    if (flags & (error ? LEXER_NO_ERRORS : LEXER_NO_WARNINGS)) return;
    char text[1024];
    // Longer messages are cut to 1023 characters and stay terminated.
    vsnprintf(text, sizeof text, format, args);
    // One line each, so that reports never run together.
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == '\n') text[--length] = '\0';
    LogPrintf("file %s, line %d: %s\n", fileName.c_str(), line, text);
}

void xoLexer::Error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Report(true, format, args);
    va_end(args);
}

void xoLexer::Warning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Report(false, format, args);
    va_end(args);
}

// ---- punctuation ----

void xoLexer::SetPunctuations(const punctuation_s *set) {
    if (!set) set = default_punctuations;
    CreatePunctuationTable(set);
    punctuations = set;
}

// Builds two arrays: table gives the first row for a character, nextTable the row to try after a
// given one, and -1 ends a chain. A custom set gets arrays of its own, the default set uses the
// shared pair.
void xoLexer::CreatePunctuationTable(const punctuation_s *set) {
    int *table;
    int *nextTable;
    if (set == default_punctuations) {
        ReleaseOwnTables();
        punctuationTable = default_punctuationtable;
        nextPunctuation = default_nextpunctuation;
        if (default_setup) return;
        default_setup = true;
        table = default_punctuationtable;
        nextTable = default_nextpunctuation;
        for (int i = 0; i < kDefaultRows + 1; i++) nextTable[i] = -1;
    } else {
        // The first-character table has 256 entries for whatever set, so one already owned is
        // reused. The chain array depends on the number of rows and is replaced.
        if (!punctuationTable || punctuationTable == default_punctuationtable)
            punctuationTable = (int *)Mem_Alloc(256 * (int)sizeof(int));
        if (nextPunctuation && nextPunctuation != default_nextpunctuation) Mem_Free(nextPunctuation);
        int rows = 0;
        while (set[rows].text) rows++;
        nextPunctuation = (int *)Mem_Alloc((rows > 0 ? rows : 1) * (int)sizeof(int));
        table = punctuationTable;
        nextTable = nextPunctuation;
        for (int i = 0; i < rows; i++) nextTable[i] = -1;
    }
    for (int i = 0; i < 256; i++) table[i] = -1;

    // Chains per first character, longest text first; equal lengths keep set order.
    for (int i = 0; set[i].text; i++) {
        const unsigned char c = (unsigned char)set[i].text[0];
        const size_t len = strlen(set[i].text);
        if (table[c] == -1) {
            table[c] = i;
            nextTable[i] = -1;
            continue;
        }
        int prev = -1;
        int at = table[c];
        // Walks past rows at least as long as the new one, which is then linked in between prev
        // and at. If ">" came before ">=" in a set, prev would stay -1 and ">=" would become the
        // head. For the default set, the '>' chain ends up as ">>=", ">=", ">>", ">".
        while (at != -1 && strlen(set[at].text) >= len) {
            prev = at;
            at = nextTable[at];
        }
        nextTable[i] = at;
        if (prev == -1) table[c] = i;
        else nextTable[prev] = i;
    }
}

const char *xoLexer::GetPunctuationFromId(int identifier) const {
    for (int i = 0; punctuations && punctuations[i].text; i++)
        if (punctuations[i].identifier == identifier) return punctuations[i].text;
    return "unkown punctuation";
}

// The comparison is exact and 0 means the text is null or not in the set, so a custom set should
// not use 0 as an identifier.
int xoLexer::GetPunctuationId(const char *text) const {
    for (int i = 0; punctuations && text && punctuations[i].text; i++)
        if (strcmp(punctuations[i].text, text) == 0) return punctuations[i].identifier;
    return 0;
}

int xoLexer::ReadPunctuation(xoToken *token) {
    if (!punctuationTable) return 0;
    // The first full match is the longest one because of the chain order. With ">=1" at the
    // cursor, ">>=" fails on its second character and ">=" matches, before ">" is ever tried.
    for (int i = punctuationTable[(unsigned char)*cursor]; i != -1; i = nextPunctuation[i]) {
        const char *p = punctuations[i].text;
        int n = 0;
        while (p[n] && p[n] == cursor[n]) n++;
        // A mismatch also covers the end of the text: the terminator never equals a character of
        // p, so the comparison cannot run past it.
        if (p[n]) continue;
        *token = p;
        token->type = TOKEN_PUNCTUATION;
        token->subtype = punctuations[i].identifier;
        cursor += n;
        return 1;
    }
    return 0;
}

// ---- reading ----

int xoLexer::ReadWhiteSpace() {
    for (;;) {
        while (IsWhite(*cursor)) {
            // IsWhite counts the terminator as white, so it has to be caught here before the
            // cursor steps over it.
            if (*cursor == '\0') return 0;
            if (*cursor == '\n') line++;
            cursor++;
        }
        if (cursor[0] != '/') return 1;
        if (cursor[1] == '/') {
            cursor++;
            do {
                cursor++;
                if (*cursor == '\0') return 0;
            } while (*cursor != '\n');
            // The line feed that ends a line comment is consumed here, so it must be counted here
            // too.
            line++;
            cursor++;
        } else if (cursor[1] == '*') {
            cursor++;  // the star may close the comment: "/*/"
            for (;;) {
                cursor++;
                if (*cursor == '\0') return 0;
                if (*cursor == '\n') {
                    line++;
                } else if (*cursor == '/') {
                    if (cursor[-1] == '*') break;
                    if (cursor[1] == '*') Warning("nested comment");
                }
            }
            cursor++;
        } else {
            return 1;
        }
    }
}

// Returns 0 both at the end of the text and after an error; hadError tells whether an error was
// reported.
int xoLexer::ReadToken(xoToken *token) {
    if (!loaded) {
        LogPrintf("xoLexer::ReadToken: no file loaded\n");
        return 0;
    }
    // An unread token comes back with the linesCrossed and white space marks of its first reading.
    // The cursor, lastCursor and lastLine do not move.
    if (tokenAvailable) {
        tokenAvailable = 0;
        *token = unreadToken;
        return 1;
    }
    // A set of its own loses its tables with FreeSource; build them again.
    if (!punctuationTable) SetPunctuations(punctuations);

    // Saved before white space is skipped, so that ReadTokenOnLine can go back after a failed read
    // and linesCrossed can be worked out. A token two line feeds further on gets linesCrossed 2.
    lastCursor = cursor;
    lastLine = line;
    token->Clear();
    whiteSpaceStart = cursor;
    token->whiteSpaceStart = cursor;
    if (!ReadWhiteSpace()) return 0;
    whiteSpaceEnd = cursor;
    token->whiteSpaceEnd = cursor;
    token->line = line;
    token->linesCrossed = line - lastLine;
    token->flags = 0;

    const char c = *cursor;
    // In this mode whatever is not a quoted string becomes a name, numbers and punctuation
    // included.
    if (flags & LEXER_ONLY_STRINGS) {
        if (c == '"' || c == '\'') return ReadString(token, c);
        return ReadName(token);
    }
    // A dot starts a number only when a digit follows, so ".5" is a number while "." alone goes on
    // to the path name or punctuation checks.
    if (IsDigit(c) || (c == '.' && IsDigit(cursor[1]))) {
        if (!ReadNumber(token)) return 0;
        // With "3dmodel", ReadNumber takes "3" and stops at the 'd'; ReadName then adds the rest,
        // giving the single name "3dmodel".
        if ((flags & LEXER_NUMBER_NAMES) && (IsLetter(*cursor) || *cursor == '_')) {
            token->type = TOKEN_NAME;
            ReadName(token);
        }
        return 1;
    }
    if (c == '"' || c == '\'') return ReadString(token, c);
    if (IsLetter(c) || c == '_') return ReadName(token);
    // Has to precede ReadPunctuation, which would otherwise take a leading slash, backslash or dot
    // as a token of its own.
    if ((flags & LEXER_PATH_NAMES) && (c == '\\' || c == '/' || c == '.')) return ReadName(token);
    if (!ReadPunctuation(token)) {
        Error("unknown punctuation %c", c);
        return 0;
    }
    return 1;
}

// Adds the name at the cursor to whatever the token holds already (a number
// that turns into a name keeps its digits).
int xoLexer::ReadName(xoToken *token) {
    // The first character is taken unchecked, since ReadToken has already chosen it. This also
    // guarantees progress when LEXER_ONLY_STRINGS sends some other character here.
    if (token->Length() == 0) *token += *cursor++;
    for (;;) {
        const char c = *cursor;
        bool take = IsLetter(c) || IsDigit(c) || c == '_';
        if (!take && (flags & LEXER_ONLY_STRINGS)) take = c == '-';
        if (!take && (flags & LEXER_PATH_NAMES)) take = c == '\\' || c == '/' || c == '.' || c == ':';
        if (!take) break;
        *token += c;
        cursor++;
    }
    token->type = TOKEN_NAME;
    token->subtype = token->Length();
    return 1;
}

// Collects the digits and classifies the number in subtype. The two value fields are only zeroed
// here, not worked out from the text.
int xoLexer::ReadNumber(xoToken *token) {
    token->type = TOKEN_NUMBER;
    token->subtype = 0;
    token->integerValue = 0;
    token->floatValue = 0.0;

    char c = cursor[0];
    const char c2 = cursor[1];
    // A leading zero picks the base, unless a dot follows as in "0.5". A plain "0" takes the last
    // of the three branches and is marked octal.
    if (c == '0' && c2 != '.') {
        if (c2 == 'x' || c2 == 'X') {
            *token += *cursor++;
            *token += *cursor++;
            for (c = *cursor; IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); c = *++cursor)
                *token += c;
            token->subtype = NUMBER_HEX | NUMBER_INTEGER;
        } else if (c2 == 'b' || c2 == 'B') {
            *token += *cursor++;
            *token += *cursor++;
            for (c = *cursor; c == '0' || c == '1'; c = *++cursor) *token += c;
            token->subtype = NUMBER_BINARY | NUMBER_INTEGER;
        } else {
            *token += *cursor++;
            for (c = *cursor; c >= '0' && c <= '7'; c = *++cursor) *token += c;
            token->subtype = NUMBER_OCTAL | NUMBER_INTEGER;
        }
    } else {
        int dots = 0;
        for (c = *cursor; IsDigit(c) || c == '.'; c = *++cursor) {
            if (c == '.') dots++;
            *token += c;
        }
        // An exponent alone makes a float: "1e5" has no dot but is treated as if it had one.
        if (c == 'e' && dots == 0) dots = 1;
        if (dots == 1) {
            token->subtype = NUMBER_DECIMAL | NUMBER_FLOAT;
            if (c == 'e') {
                *token += c;
                c = *++cursor;
                if (c == '-' || c == '+') {
                    *token += c;
                    c = *++cursor;
                }
                for (; IsDigit(c); c = *++cursor) *token += c;
            } else if (c == '#') {
                // Counts the '#' and the word after it: "#INF" is 4 characters, "#QNAN" is 5.
                // Digits that follow, as in "1.#INF00", are taken as well.
                int take = 4;
                if (strncmp(cursor + 1, "INF", 3) == 0) {
                    token->subtype |= NUMBER_INFINITE;
                } else if (strncmp(cursor + 1, "IND", 3) == 0) {
                    token->subtype |= NUMBER_INDEFINITE;
                } else if (strncmp(cursor + 1, "NAN", 3) == 0) {
                    token->subtype |= NUMBER_NAN;
                } else if (strncmp(cursor + 1, "QNAN", 4) == 0 || strncmp(cursor + 1, "SNAN", 4) == 0) {
                    token->subtype |= NUMBER_NAN;
                    take = 5;
                }
                for (int i = 0; i < take && *cursor; i++) *token += *cursor++;
                for (c = *cursor; IsDigit(c); c = *++cursor) *token += c;
                // The token is still completed and returned; without the flag, the error is only
                // reported and recorded.
                if (!(flags & LEXER_FLOAT_EXCEPTIONS)) Error("parsed %s", token->c_str());
            }
        } else if (dots > 1) {
            if (!(flags & LEXER_IP_ADDRESSES)) {
                Error("more than one dot in number");
                return 0;
            }
            if (dots != 3) {
                Error("ip address should have three dots");
                return 0;
            }
            token->subtype = NUMBER_IP_ADDRESS;
        } else {
            token->subtype = NUMBER_DECIMAL | NUMBER_INTEGER;
        }
    }

    c = *cursor;
    if (token->subtype & NUMBER_FLOAT) {
        if (IsWhite(c)) {
            token->subtype |= NUMBER_DOUBLE;
        } else if (c == 'f' || c == 'F') {
            token->subtype |= NUMBER_SINGLE;
            cursor++;
        } else if (c == 'l' || c == 'L') {
            token->subtype |= NUMBER_EXTENDED;
            cursor++;
        } else {
            token->subtype |= NUMBER_DOUBLE;
        }
    } else if (token->subtype & NUMBER_INTEGER) {
        if (!IsWhite(c)) {
            // Up to two suffix letters in either order, so "10ul" and "10LU" both become long and
            // unsigned. The letters are skipped and do not enter the token text.
            for (int i = 0; i < 2; i++) {
                c = *cursor;
                if (c == 'l' || c == 'L') token->subtype |= NUMBER_LONG;
                else if (c == 'u' || c == 'U') token->subtype |= NUMBER_UNSIGNED;
                else break;
                cursor++;
            }
        }
    } else if (token->subtype & NUMBER_IP_ADDRESS) {
        if (c == ':') {
            *token += *cursor++;
            for (c = *cursor; IsDigit(c); c = *++cursor) *token += c;
            token->subtype |= NUMBER_IP_PORT;
        }
    }
    return 1;
}

int xoLexer::ReadString(xoToken *token, int quote) {
    token->type = quote == '"' ? TOKEN_STRING : TOKEN_LITERAL;
    cursor++;
    for (;;) {
        const char c = *cursor;
        // With LEXER_RAW_STRINGS a backslash is an ordinary character, so it cannot keep a
        // following quote from ending the string.
        if (c == '\\' && !(flags & LEXER_RAW_STRINGS)) {
            char ch;
            ReadEscapeCharacter(&ch);
            *token += ch;
            continue;
        }
        if (c == quote) {
            cursor++;
            // Looking for a continuation may cross lines. If there is none, both cursor and line
            // go back, so the next ReadToken sees the white space itself and counts its line
            // feeds.
            const char *mark = cursor;
            const int markLine = line;
            if (!(flags & LEXER_NO_STRING_CONCAT)) {
                // Neighbouring strings with the same kind of quote join: "ab" "cd" yields abcd.
                if (ReadWhiteSpace() && *cursor == quote) {
                    cursor++;
                    continue;
                }
                cursor = mark;
                line = markLine;
                break;
            }
            // Reached only when plain joining is switched off: two double-quoted strings then join
            // only with a backslash between them. Once that backslash is seen, a missing second
            // string is an error and not the end of the token.
            if ((flags & LEXER_BACKSLASH_CONCAT) && quote == '"') {
                if (!ReadWhiteSpace() || *cursor != '\\') {
                    cursor = mark;
                    line = markLine;
                    break;
                }
                cursor++;
                if (!ReadWhiteSpace() || *cursor != '"') {
                    Error("expecting string after '' terminated line");
                    return 0;
                }
                cursor++;
                continue;
            }
            break;
        }
        if (c == '\0') {
            Error("missing trailing quote");
            return 0;
        }
        if (c == '\n') {
            Error("newline inside string");
            return 0;
        }
        *token += c;
        cursor++;
    }

    if (token->type == TOKEN_STRING) {
        token->subtype = token->Length();
    } else {
        if (token->Length() != 1 && !(flags & LEXER_MULTICHAR_LITERALS))
            Warning("literal is not one character long");
        // A literal carries its first character's code as subtype, so 'A' gives 65; codes above
        // 127 come out negative.
        token->subtype = (signed char)(*token)[0];
    }
    return 1;
}

// The cursor is on the backslash; it is left after the escape.
int xoLexer::ReadEscapeCharacter(char *out) {
    cursor++;
    int value;
    switch (*cursor) {
    case '\\': value = '\\'; break;
    case '"': value = '"'; break;
    case '\'': value = '\''; break;
    case '?': value = '?'; break;
    case 'a': value = 7; break;
    case 'b': value = 8; break;
    case 'f': value = 12; break;
    case 'n': value = 10; break;
    case 'r': value = 13; break;
    case 't': value = 9; break;
    case 'v': value = 11; break;
    case 'x':
        // Values stop growing past 255: a long run of digits cannot overflow.
        value = 0;
        // For "\x41" this gives 4, then 4 * 16 + 1 = 65.
        for (cursor++;; cursor++) {
            const char c = *cursor;
            int d;
            if (IsDigit(c)) d = c - '0';
            else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
            else break;
            value = value * 16 + d;
            if (value > 256) value = 256;
        }
        // The loop stops one past the last digit; stepping back lets the shared cursor++ below
        // land on the character after the escape.
        cursor--;
        break;
    default:
        // Digits without an x are decimal, not octal: "\65" is 65.
        if (IsDigit(*cursor)) {
            value = 0;
            for (; IsDigit(*cursor); cursor++) {
                value = value * 10 + (*cursor - '0');
                if (value > 256) value = 256;
            }
            cursor--;
        } else {
            Error("unknown escape char");
            value = 0;
            cursor--;  // the character after the backslash is read as it is
        }
        break;
    }
    cursor++;
    if (value > 255) {
        Warning("too large value in escape character");
        value = 255;
    }
    *out = (char)value;
    return 1;
}

// There is one slot only. A second call before the next read logs a message and replaces the
// waiting token.
void xoLexer::UnreadToken(const xoToken *token) {
    if (tokenAvailable) LogPrintf("xoLexer::unreadToken, unread token twice\n");
    unreadToken = *token;
    tokenAvailable = 1;
}

// Compares the raw text at the cursor: white space is not skipped and a waiting unread token is
// not considered. An empty text matches even when there is no cursor.
int xoLexer::CheckString(const char *text) const {
    if (!text || !cursor) return text && !*text;
    for (int i = 0; text[i]; i++)
        if (cursor[i] != text[i]) return 0;
    return 1;
}

int xoLexer::GetLastWhiteSpace(xoStr &out) const {
    out.Clear();
    if (!whiteSpaceStart || !whiteSpaceEnd) return 0;
    out.EnsureCapacity((int)(whiteSpaceEnd - whiteSpaceStart) + 1, false);
    // The span lies between two tokens in the source and so includes comments as well as blanks.
    for (const char *p = whiteSpaceStart; p < whiteSpaceEnd; p++) out += *p;
    return (int)(whiteSpaceEnd - whiteSpaceStart);
}

// ---- token reading ----

int xoLexer::ReadTokenOnLine(xoToken *token) {
    xoToken read;
    if (!ReadToken(&read)) {
        cursor = lastCursor;
        line = lastLine;
        return 0;
    }
    if (!read.linesCrossed) {
        *token = read;
        return 1;
    }
    PutBackToken(&read);
    token->Clear();
    return 0;
}

// Copies characters up to the matching brace, comments and strings included, so braces inside
// those count towards depth too. A negative tabs keeps the layout; otherwise each line's leading
// blanks are replaced by tabs, and tabs is the indent of the outermost contents. If the text ends
// first, the part read so far is returned.
const char *xoLexer::ParseBracedSectionExact(xoStr &out, int tabs) {
    out.Clear();
    if (!ExpectTokenString("{")) return out.c_str();
    out = "{";
    int depth = 1;
    int indent = tabs;
    bool atLineStart = false;
    int room = 0;
    while (depth && *cursor) {
        const char c = *cursor++;
        // One character adds at most the current indent in tabs plus itself.
        GrowText(out, indent > 0 ? indent + 1 : 1, room);
        if (c == '{') {
            depth++;
            indent++;
        } else if (c == '}') {
            depth--;
            indent--;
        }
        if (c == ' ' || c == '\t') {
            if (!atLineStart) out += c;
        } else if (c == '\n' && tabs >= 0) {
            out += c;
            atLineStart = true;
        } else {
            if (atLineStart) {
                // An opening brace has already raised indent, so it starts at 1 to line up with
                // its surroundings. With tabs 1, an inner "{" gets one tab, its contents two, and
                // its "}" one again.
                for (int i = c == '{' ? 1 : 0; i < indent; i++) out += '\t';
                atLineStart = false;
            }
            out += c;
        }
    }
    return out.c_str();
}

// The line feed that ends the line is stepped past and counted here, so a
// later read does not count it again.
const char *xoLexer::ReadRestOfLine(xoStr &out) {
    int room = 0;
    while (*cursor && *cursor != '\n') {
        GrowText(out, 1, room);
        // Tabs, carriage returns and bytes from 128 up become spaces, which lets the plain space
        // stripping below remove them at the ends.
        out += IsWhite(*cursor) ? ' ' : *cursor;
        cursor++;
    }
    if (*cursor == '\n') {
        cursor++;
        line++;
    }
    out.StripLeading(' ');
    out.StripTrailing(' ');
    return out.c_str();
}

}  // namespace vesk
