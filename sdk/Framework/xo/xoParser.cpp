/*
 * Reads tokens from a stack of scripts and applies a C-like preprocessor on the way: defines,
 * conditionals, includes and evaluated expressions. ReadToken calls ReadExpandedToken, which runs
 * directives, drops skipped text and expands defines, and takes its raw tokens from
 * ReadSourceToken. Whatever is pushed back or produced by an expansion goes onto the unread list,
 * which is read before the script, so results are scanned again for further defines. A source must
 * be loaded first, because loading creates both the script stack and the define hash.
 */
#include "xo/xoParser.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Util/Log.h"
#include "xo/xoHeap.h"

namespace vesk {

// Shared by all parsers and linked through next. A parser copies the list when its define hash is
// created, so later changes here do not reach parsers that already have a hash.
define_s *xoParser::globaldefines = nullptr;

namespace {

// Tokens that shape the directives are punctuation; a string with the same
// text is only text.
bool IsPunct(const xoToken *token, const char *text) {
    return token->type == TOKEN_PUNCTUATION && strcmp(token->c_str(), text) == 0;
}

bool Is(const xoToken *token, const char *text) { return strcmp(token->c_str(), text) == 0; }

// Weights each character by its position, so reordered names differ: "ab" sums to 97*119 + 98*120
// = 23303 and "ba" to 23302. The sum wraps in unsigned arithmetic, the shifts fold high bits down,
// and the mask keeps the bucket in range, which requires DEFINEHASHSIZE to be a power of two.
int NameHash(const char *name) {
    uint32_t h = 0;
    for (uint32_t i = 0; name[i]; i++) h += (uint32_t)((int64_t)(signed char)name[i] * (int64_t)(119 + i));
    const int32_t s = (int32_t)h;
    return (s ^ (s >> 10) ^ (s >> 20)) & (DEFINEHASHSIZE - 1);
}

struct builtin_s {
    const char *name;
    int builtin;
};

// The null name ends the table for the loop in AddBuiltinDefines. The codes must be non-zero,
// since ExpandDefine takes a zero builtin for an ordinary define.
const builtin_s builtins[] = {
    {"__LINE__", BUILTIN_LINE}, {"__FILE__", BUILTIN_FILE}, {"__DATE__", BUILTIN_DATE},
    {"__TIME__", BUILTIN_TIME}, {"__STDC__", BUILTIN_STDC}, {nullptr, 0},
};

// Appends copies to a token list kept by its two ends.
struct TokenList {
    // There is no destructor: whoever takes first also takes ownership of the tokens and has to
    // end them with FreeTokenList.
    xoToken *first = nullptr;
    xoToken *last = nullptr;
    int count = 0;
    xoToken *Append(const xoToken &token) {
        xoToken *t = new xoToken(token);
        // The source token may itself sit in a list, so the copy must not keep that link.
        t->next = nullptr;
        if (last) last->next = t;
        else first = t;
        last = t;
        count++;
        return t;
    }
};

}  // namespace

void xoParser::FreeTokenList(xoToken *list) {
    while (list) {
        // The link is read before the token holding it is deleted. A null list is fine and does
        // nothing.
        xoToken *next = list->next;
        delete list;
        list = next;
    }
}

// ---- construction and sources ----

void xoParser::Init(int newFlags) {
    sourceLoaded = 0;
    punctuations = nullptr;
    flags = newFlags;
    scriptStack = nullptr;
    unreadTokens = nullptr;
    defineList = nullptr;
    defineHash = nullptr;
    indentStack = nullptr;
    skipDepth = 0;
    marker = nullptr;
    scriptDepth = 0;
    expandedTokens = 0;
    sourceExpandedTokens = 0;
    expansionDepth = 0;
    activeExpansions = nullptr;
}

xoParser::xoParser() { Init(0); }

xoParser::xoParser(int newFlags) { Init(newFlags); }

// A constructor cannot return the load result. If loading fails, sourceLoaded stays 0 and another
// load may be tried.
xoParser::xoParser(const char *filename, int newFlags) {
    Init(newFlags);
    LoadFile(filename);
}

xoParser::xoParser(const char *buffer, int length, const char *name, int newFlags) {
    Init(newFlags);
    LoadMemory(buffer, length, name);
}

xoParser::~xoParser() { FreeSource(false); }

int xoParser::LoadFile(const char *filename) {
    // One source at a time: a second load is refused until FreeSource has reset sourceLoaded.
    if (sourceLoaded) {
        LogPrintf("xoParser::loadFile: another source already loaded\n");
        return 0;
    }
    return StartSource(new xoLexer(filename, 0), filename);
}

int xoParser::LoadMemory(const char *buffer, int length, const char *name) {
    if (sourceLoaded) {
        LogPrintf("xoParser::loadMemory: another source already loaded\n");
        return 0;
    }
    return StartSource(new xoLexer(buffer, length, name, 0), name);
}

// Takes ownership of the script and deletes it if it did not load. On success the script becomes
// the bottom of the stack, with the parser's flags and punctuation applied before the first token
// is read.
int xoParser::StartSource(xoLexer *script, const char *name) {
    if (!script->IsLoaded()) {
        delete script;
        return 0;
    }
    sourceName = name ? name : "";
    script->SetFlags(flags);
    script->SetPunctuations(punctuations);
    script->next = nullptr;
    scriptStack = script;
    scriptDepth = 1;
    unreadTokens = nullptr;
    indentStack = nullptr;
    skipDepth = 0;
    sourceLoaded = 1;
    // A hash kept by FreeSource(true) is used again as it is, so defines carry over to the next
    // source and the global ones are not added a second time.
    if (!defineHash) {
        defineHash = (define_s **)Mem_ClearedAlloc(DEFINEHASHSIZE * (int)sizeof(define_s *));
        defineList = nullptr;
        AddGlobalDefinesToSource();
    }
    return 1;
}

// Brings the parser back to its unloaded state. Scripts, unread tokens, expansion records and open
// conditionals go in either case; keepDefines decides only whether the define hash survives.
void xoParser::FreeSource(bool keepDefines) {
    while (scriptStack) {
        xoLexer *script = scriptStack;
        scriptStack = script->next;
        delete script;
    }
    scriptDepth = 0;
    FreeTokenList(unreadTokens);
    unreadTokens = nullptr;
    EndExpansions(nullptr);
    expandedTokens = 0;
    sourceExpandedTokens = 0;
    while (indentStack) {
        indent_s *indent = indentStack;
        indentStack = indent->next;
        Mem_Free(indent);
    }
    skipDepth = 0;
    marker = nullptr;
    if (!keepDefines && defineHash) {
        for (int i = 0; i < DEFINEHASHSIZE; i++) {
            while (defineHash[i]) {
                define_s *define = defineHash[i];
                // The define is unlinked first because FreeDefine releases the memory that holds
                // bucketNext.
                defineHash[i] = define->bucketNext;
                FreeDefine(define);
            }
        }
        Mem_Free(defineHash);
        defineHash = nullptr;
        defineList = nullptr;
    }
    sourceLoaded = 0;
}

void xoParser::SetIncludePath(const char *path) {
    includePath = path ? path : "";
    const int n = includePath.Length();
    // Directive_include appends the file name directly, so the path has to end in a separator.
    // "inc" becomes "inc\", while "inc/" is left alone.
    if (n == 0 || (includePath[n - 1] != '\\' && includePath[n - 1] != '/')) includePath += '\\';
}

void xoParser::SetFlags(int newFlags) {
    flags = newFlags;
    // Scripts waiting below an include are updated too, so they resume with the new flags. Later
    // includes take them from the flags member.
    for (xoLexer *script = scriptStack; script; script = script->next) script->SetFlags(newFlags);
}

void xoParser::Error(const char *format, ...) const {
    if (!scriptStack) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // The message is formatted here and cut to 1023 characters, then handed on through "%s", so a
    // percent sign inside a token's text is not taken for a format code.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    scriptStack->Error("%s", text);
}

void xoParser::Warning(const char *format, ...) const {
    if (!scriptStack) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    scriptStack->Warning("%s", text);
}

const char *xoParser::GetPunctuationFromId(int number) const {
    // Without a table of its own the parser asks a fresh xoLexer, so both agree on the default
    // set.
    if (!punctuations) {
        xoLexer lexer;
        return lexer.GetPunctuationFromId(number);
    }
    for (int i = 0; punctuations[i].text; i++)
        if (punctuations[i].identifier == number) return punctuations[i].text;
    return "unkown punctuation";
}

int xoParser::GetPunctuationId(const char *text) const {
    if (!punctuations) {
        xoLexer lexer;
        return lexer.GetPunctuationId(text);
    }
    for (int i = 0; text && punctuations[i].text; i++)
        if (strcmp(punctuations[i].text, text) == 0) return punctuations[i].identifier;
    return 0;
}

// ---- the script stack and pushed-back tokens ----

int xoParser::ReadSourceToken(xoToken *token) {
    if (!scriptStack) {
        LogPrintf("xoParser::ReadSourceToken: not loaded\n");
        return 0;
    }
    // Set once a script has run out. The next token then counts one more crossed line, which keeps
    // text after an include from looking like a continuation of the include's last line.
    int changedScript = 0;
    while (!unreadTokens) {
        if (scriptStack->ReadToken(token)) {
            token->linesCrossed += changedScript;
            // The first script token read while no marker is set fixes where GetStringFromMarker
            // begins.
            if (!marker) marker = token->whiteSpaceEnd;
            // Every expansion has been read to its end.
            EndExpansions(nullptr);
            // This budget covers what grows out of one script token, so it restarts here.
            // sourceExpandedTokens keeps adding up until FreeSource.
            expandedTokens = 0;
            return 1;
        }
        const bool atEnd = scriptStack->EndOfFile();
        // A script left after an error takes its open conditionals along
        // too: they could never be closed from the script below.
        if (atEnd || scriptStack->next) {
            // Has to happen before the script is popped, because PopIndent only releases
            // conditionals that belong to the script on top of the stack.
            while (indentStack && indentStack->script == scriptStack) {
                Warning("missing #endif");
                int type, skip;
                PopIndent(&type, &skip);
            }
        }
        if (atEnd) changedScript = 1;
        // The last script stays on the stack even at its end, so later errors still have a script
        // to report through.
        if (!scriptStack->next) return 0;
        xoLexer *script = scriptStack;
        scriptStack = script->next;
        delete script;
        scriptDepth--;
    }
    xoToken *t = unreadTokens;
    // Expansions are matched by the address of this token, so they must be ended before it is
    // deleted further down.
    EndExpansions(t);
    *token = *t;
    unreadTokens = t->next;
    delete t;
    return 1;
}

// Expansions end once the token after them is read (null: any script token).
void xoParser::EndExpansions(const xoToken *reached) {
    // Records are stacked with the innermost on top, and several can end at the same token, as
    // when a define is the last word of another's text; hence the loop. A record whose end is null
    // was made with nothing unread behind it and waits for the next script token.
    while (activeExpansions && (!reached || activeExpansions->end == reached)) {
        expansion_s *e = activeExpansions;
        activeExpansions = e->next;
        delete e;
    }
}

// Stores a copy at the front of the list, so the token pushed last is read first. Callers that put
// back a sequence must push it in reverse.
int xoParser::UnreadSourceToken(const xoToken *token) {
    xoToken *t = new xoToken(*token);
    t->next = unreadTokens;
    unreadTokens = t;
    return 1;
}

// Reads a raw token only if it lies on the current line; a token from a later line is put back. A
// backslash is swallowed and allows one line crossing: in "a \" followed by "b" on the next line,
// b has linesCrossed 1 and is accepted. Defines are not expanded here.
int xoParser::ReadLine(xoToken *token) {
    int crossline = 0;
    do {
        if (!ReadSourceToken(token)) return 0;
        if (token->linesCrossed > crossline) {
            UnreadSourceToken(token);
            return 0;
        }
        crossline = 1;
    } while (IsPunct(token, "\\"));
    return 1;
}

// The sign is a separate punctuation token because number tokens made by PushEvalNumber carry only
// a magnitude. It must be pushed after the number so that it is read before it.
void xoParser::UnreadSignToken() {
    xoToken token;
    token = "-";
    token.type = TOKEN_PUNCTUATION;
    token.subtype = 30;
    token.line = scriptStack ? scriptStack->GetLineNum() : 0;
    token.linesCrossed = 0;
    token.flags = 0;
    UnreadSourceToken(&token);
}

int xoParser::GetLastWhiteSpace(xoStr &out) const {
    if (!scriptStack) {
        out.Clear();
        return 0;
    }
    return scriptStack->GetLastWhiteSpace(out);
}

// Takes ownership of the script. Only scripts still open are compared, so a file may be included
// twice in a row but not from within itself; in that case the script is deleted and reading goes
// on after a warning.
void xoParser::PushScript(xoLexer *script) {
    for (xoLexer *s = scriptStack; s; s = s->next) {
        if (xoStr::Icmp(s->GetFileName(), script->GetFileName()) == 0) {
            Warning("'%s' recursively included", script->GetFileName());
            delete script;
            return;
        }
    }
    script->next = scriptStack;
    scriptStack = script;
    scriptDepth++;
}

void xoParser::PushIndent(int type, int skip) {
    indent_s *indent = (indent_s *)Mem_Alloc((int)sizeof(indent_s));
    indent->type = type;
    indent->skip = skip != 0;
    indent->script = scriptStack;
    indent->next = indentStack;
    indentStack = indent;
    // skipDepth is the number of open conditionals that skip, so text is read only at 0. An "#if
    // 1" inside an "#if 0" adds nothing, and its #endif still leaves the depth at 1.
    skipDepth += indent->skip;
}

void xoParser::PopIndent(int *type, int *skip) {
    *type = 0;
    *skip = 0;
    indent_s *indent = indentStack;
    // Type 0 tells the caller that nothing could be popped. Comparing the script keeps an included
    // file from closing a conditional that its includer opened.
    if (!indent || indent->script != scriptStack) return;
    *type = indent->type;
    *skip = indent->skip;
    indentStack = indent->next;
    skipDepth -= indent->skip;
    Mem_Free(indent);
}

// ---- the define store ----

define_s *xoParser::NewDefine(const char *name, bool cleared) {
    // Struct and name share one block, so FreeDefine needs a single Mem_Free for both. The name
    // "MAX" takes sizeof(define_s) + 4 bytes and starts right behind the struct.
    const int size = (int)sizeof(define_s) + (int)strlen(name) + 1;
    define_s *define = (define_s *)(cleared ? Mem_ClearedAlloc(size) : Mem_Alloc(size));
    memset(define, 0, sizeof(define_s));
    define->name = (char *)(define + 1);
    strcpy(define->name, name);
    return define;
}

define_s *xoParser::FindHashedDefine(define_s **hash, const char *name) const {
    if (!hash || !name) return nullptr;
    for (define_s *d = hash[NameHash(name)]; d; d = d->bucketNext)
        if (strcmp(d->name, name) == 0) return d;
    return nullptr;
}

// Puts the define at the head of its bucket without looking for the same name. FindHashedDefine
// stops at the first match, so the newest define hides an older one until it is removed.
void xoParser::AddDefineToHash(define_s *define, define_s **hash) {
    const int bucket = NameHash(define->name);
    define->bucketNext = hash[bucket];
    hash[bucket] = define;
}

void xoParser::RemoveHashedDefine(define_s *define) {
    // Walking the address of the link lets the bucket head and later entries be unlinked the same
    // way. The define is matched by address and not freed; that remains with the caller.
    define_s **link = &defineHash[NameHash(define->name)];
    for (; *link; link = &(*link)->bucketNext) {
        if (*link == define) {
            *link = define->bucketNext;
            return;
        }
    }
}

define_s *xoParser::FindDefine(define_s *list, const char *name) {
    // Follows next, the link used for the global list. The hash buckets are chained through
    // bucketNext instead, so the two must not be mixed.
    for (define_s *d = list; d; d = d->next)
        if (strcmp(d->name, name) == 0) return d;
    return nullptr;
}

// The returned index is also the argument's slot in the array that ReadDefineParms fills; -1 means
// the name is no parameter.
int xoParser::FindDefineParm(define_s *define, const char *name) const {
    int i = 0;
    for (xoToken *p = define->parms; p; p = p->next, i++)
        if (xoStr::Cmp(p->c_str(), name) == 0) return i;
    return -1;
}

// Does not unlink anything, so the define must already be out of its bucket or list.
void xoParser::FreeDefine(define_s *define) {
    FreeTokenList(define->parms);
    FreeTokenList(define->tokens);
    Mem_Free(define);
}

// Makes a deep copy with its own token lists. The links next and bucketNext stay null from the
// memset, so the copy belongs to no list until the caller adds it.
define_s *xoParser::CopyDefine(define_s *define) {
    const int size = (int)sizeof(define_s) + (int)strlen(define->name) + 1;
    define_s *copy = (define_s *)Mem_Alloc(size);
    memset(copy, 0, sizeof(define_s));
    copy->name = (char *)(copy + 1);
    strcpy(copy->name, define->name);
    copy->flags = define->flags;
    copy->builtin = define->builtin;
    copy->numparms = define->numparms;
    TokenList body, parms;
    for (xoToken *t = define->tokens; t; t = t->next) body.Append(*t);
    for (xoToken *t = define->parms; t; t = t->next) parms.Append(*t);
    copy->tokens = body.first;
    copy->parms = parms.first;
    return copy;
}

define_s *xoParser::CopyFirstDefine() {
    if (!defineHash) return nullptr;
    // Goes by bucket order, which has nothing to do with the order of definition. The caller owns
    // the copy.
    for (int i = 0; i < DEFINEHASHSIZE; i++)
        if (defineHash[i]) return CopyDefine(defineHash[i]);
    return nullptr;
}

void xoParser::AddGlobalDefinesToSource() {
    // The hash gets copies, so an #undef in one source frees its own define and leaves the shared
    // list intact.
    for (define_s *d = globaldefines; d; d = d->next) AddDefineToHash(CopyDefine(d), defineHash);
}

int xoParser::RemoveGlobalDefine(const char *name) {
    for (define_s **link = &globaldefines; *link; link = &(*link)->next) {
        if (strcmp((*link)->name, name) == 0) {
            define_s *define = *link;
            *link = define->next;
            FreeDefine(define);
            return 1;
        }
    }
    return 0;
}

void xoParser::RemoveAllGlobalDefines() {
    while (globaldefines) {
        define_s *define = globaldefines;
        globaldefines = define->next;
        FreeDefine(define);
    }
}

void xoParser::PrintDefine(define_s *define) {
    LogPrintf("define->name = %s\n", define->name);
    LogPrintf("define->flags = %d\n", define->flags);
    LogPrintf("define->builtin = %d\n", define->builtin);
    LogPrintf("define->numparms = %d\n", define->numparms);
}

// Takes the text that would follow "#define", such as "SIZE 16", and runs it through a temporary
// parser. That parser frees its defines when it goes out of scope, so a copy is returned, owned by
// the caller.
define_s *xoParser::DefineFromString(const char *text) {
    if (!text) return nullptr;
    xoParser source;
    if (!source.LoadMemory(text, (int)strlen(text), "*defineString")) return nullptr;
    if (!source.Directive_define()) return nullptr;
    // The define the text made is the one named by its first token.
    xoLexer first(text, (int)strlen(text), "*defineString", LEXER_NO_ERRORS | LEXER_NO_WARNINGS);
    xoToken name;
    if (!first.ReadToken(&name)) return nullptr;
    define_s *define = source.FindHashedDefine(source.defineHash, name.c_str());
    return define ? CopyDefine(define) : nullptr;
}

int xoParser::AddDefine(const char *text) {
    // Without a loaded source there is no define hash to add to.
    if (!defineHash) return 0;
    define_s *define = DefineFromString(text);
    if (!define) return 0;
    AddDefineToHash(define, defineHash);
    return 1;
}

int xoParser::AddGlobalDefine(const char *text) {
    define_s *define = DefineFromString(text);
    if (!define) return 0;
    // The new define goes to the head of the list, and sources with an existing define hash do not
    // see it.
    define->next = globaldefines;
    globaldefines = define;
    return 1;
}

void xoParser::AddBuiltinDefines() {
    if (!defineHash) return;
    for (int i = 0; builtins[i].name; i++) {
        define_s *define = NewDefine(builtins[i].name, false);
        // The fixed flag makes Directive_define and Directive_undef refuse these names.
        define->flags = DEFINE_FIXED;
        define->builtin = builtins[i].builtin;
        AddDefineToHash(define, defineHash);
    }
}

// ---- define expansion ----

int xoParser::ExpandDefineIntoSource(xoToken *deftoken, define_s *define) {
    // A define met again while its own expansion is read closes a cycle.
    for (expansion_s *e = activeExpansions; e; e = e->next) {
        if (e->define == define) {
            Error("recursive define expansion of '%s'", define->name);
            return 0;
        }
    }
    // Arguments read by the expansion can hold further defines with
    // arguments, and so on; the nesting is bounded before it can exhaust
    // the stack.
    if (expansionDepth >= MAX_EXPANSION_DEPTH) {
        Error("define '%s' nested more than %d deep in define arguments", define->name, MAX_EXPANSION_DEPTH);
        return 0;
    }
    xoToken *first, *last;
    expansionDepth++;
    const int expanded = ExpandDefine(deftoken, define, &first, &last);
    expansionDepth--;
    if (!expanded) return 0;
    // A define without any text yields no tokens and simply disappears from the stream.
    if (first && last) {
        // The first token takes over the line crossings of the name it replaces, so ReadLine still
        // sees where the line began.
        first->linesCrossed += deftoken->linesCrossed;
        // The record must hold the unread list as it was before the new tokens go in front: its
        // head is the token after the expansion. For A defined as "1 + 2" with ";" waiting, the
        // list becomes 1 + 2 ; and the record ends when ";" is reached.
        activeExpansions = new expansion_s{define, unreadTokens, activeExpansions};
        last->next = unreadTokens;
        unreadTokens = first;
    }
    return 1;
}

// Returns one new token, or success with both ends null when there is nothing to insert. Starting
// from a copy of deftoken keeps the position of the use.
int xoParser::ExpandBuiltinDefine(xoToken *deftoken, define_s *define, xoToken **first, xoToken **last) {
    *first = *last = nullptr;
    xoToken *token = new xoToken(*deftoken);
    token->next = nullptr;
    token->flags = 0;
    char text[64];
    switch (define->builtin) {
    case BUILTIN_LINE:
        snprintf(text, sizeof text, "%d", deftoken->line);
        *token = text;
        token->type = TOKEN_NUMBER;
        // The value is stored along with the text and marked valid, so the number need not be
        // parsed again.
        token->subtype = NUMBER_INTEGER | NUMBER_DECIMAL | NUMBER_VALUES_VALID;
        token->integerValue = (unsigned int)deftoken->line;
        token->floatValue = deftoken->line;
        break;
    case BUILTIN_FILE:
        *token = scriptStack ? scriptStack->GetFileName() : "";
        token->type = TOKEN_NAME;
        token->subtype = token->Length();
        break;
    case BUILTIN_DATE:
    case BUILTIN_TIME: {
        const time_t now = time(nullptr);
        char stamp[64];
        // The C library fixes this layout: characters 4 to 10 hold month and day, 11 to 18 the
        // time as hh:mm:ss and 20 to 23 the year. The length test makes sure index 23 exists
        // before the loops below read it.
        if (!ctime_r(&now, stamp) || strlen(stamp) < 24) strcpy(stamp, "??? ??? ?? ??:??:?? ????\n");
        xoStr quoted("\"");
        if (define->builtin == BUILTIN_DATE) {
            for (int i = 4; i <= 10; i++) quoted += stamp[i];
            for (int i = 20; i <= 23; i++) quoted += stamp[i];
        } else {
            for (int i = 11; i <= 18; i++) quoted += stamp[i];
        }
        quoted += '"';
        *token = quoted;
        token->type = TOKEN_STRING;
        token->subtype = token->Length();
        break;
    }
    case BUILTIN_STDC:
        Warning("__STDC__ not supported\n");
        delete token;
        return 1;
    default:
        delete token;
        return 1;
    }
    *first = *last = token;
    return 1;
}

// Collects the arguments of one use into parms, one token list per parameter. After a failure the
// lists gathered so far are still in parms, and the caller frees them.
int xoParser::ReadDefineParms(define_s *define, xoToken **parms, int maxparms) {
    xoToken token;
    if (!ReadSourceToken(&token)) {
        Error("define '%s' missing parameters", define->name);
        return 0;
    }
    if (define->numparms > maxparms) {
        Error("define with more than %d parameters", maxparms);
        return 0;
    }
    for (int i = 0; i < define->numparms; i++) parms[i] = nullptr;
    if (!IsPunct(&token, "(")) {
        UnreadSourceToken(&token);
        Error("define '%s' missing parameters", define->name);
        return 0;
    }
    // Only commas at depth 1 separate arguments. F((a, b), c) therefore has two, "(a,b)" and "c",
    // because the first comma is met at depth 2.
    int depth = 1;
    for (int i = 0; i < maxparms; i++) {
        int lastcomma = 1;
        TokenList arg;
        for (;;) {
            if (!ReadSourceToken(&token)) {
                Error("define '%s' incomplete", define->name);
                return 0;
            }
            if (IsPunct(&token, ",") && depth == 1) {
                if (lastcomma) Warning("too many comma's");
                if (i >= define->numparms) Warning("too many define parameters");
                break;
            }
            if (IsPunct(&token, "(")) {
                depth++;
            } else if (IsPunct(&token, ")")) {
                if (--depth == 0) {
                    // Missing arguments only cause a warning; their slots stay null and expand to
                    // nothing.
                    if (define->numparms > 0 && !parms[define->numparms - 1]) Warning("too few define parameters");
                    return 1;
                }
            } else if (token.type == TOKEN_NAME && !(token.flags & TOKENFLAG_NO_EXPAND)) {
                define_s *inner = FindHashedDefine(defineHash, token.c_str());
                if (inner) {
                    // Defines inside an argument are pushed into the source and read again here,
                    // so the stored argument is already expanded. With N defined as 4, a body of
                    // "#x" called with N yields "4" and not "N".
                    if (!ExpandDefineIntoSource(&token, inner)) return 0;
                    continue;
                }
            }
            lastcomma = 0;
            // Tokens of surplus arguments are read to find the closing bracket but not stored.
            if (i < define->numparms) {
                arg.Append(token);
                parms[i] = arg.first;
            }
        }
    }
    Error("define '%s' with too many parameters", define->name);
    return 0;
}

int xoParser::StringizeTokens(xoToken *tokens, xoToken *token) {
    token->Clear();
    token->type = TOKEN_STRING;
    token->whiteSpaceStart = nullptr;
    token->whiteSpaceEnd = nullptr;
    // Only the token texts are joined, without the space between them: the argument "a + b"
    // becomes "a+b".
    for (xoToken *t = tokens; t; t = t->next) *token += *t;
    return 1;
}

int xoParser::MergeTokens(xoToken *t1, xoToken *t2) {
    bool merge = false;
    // Names join with names and with integers, strings with strings, and numbers with numbers
    // unless either is hex or binary or both are floats. So a ## 1 gives the name a1 and 12 ## 3
    // gives 123, while 1.5 ## 2.5 is refused, as is any punctuation.
    if (t1->type == TOKEN_NAME)
        merge = t2->type == TOKEN_NAME || (t2->type == TOKEN_NUMBER && !(t2->subtype & NUMBER_FLOAT));
    else if (t1->type == TOKEN_STRING)
        merge = t2->type == TOKEN_STRING;
    else if (t1->type == TOKEN_NUMBER && t2->type == TOKEN_NUMBER)
        merge = !((t1->subtype | t2->subtype) & (NUMBER_HEX | NUMBER_BINARY)) &&
                !((t1->subtype & NUMBER_FLOAT) && (t2->subtype & NUMBER_FLOAT));
    if (!merge) return 0;
    *t1 += *t2;
    // A merged number's values come from its new text.
    if (t1->type == TOKEN_NUMBER) t1->subtype &= ~NUMBER_VALUES_VALID;
    return 1;
}

// Works in three steps: read the arguments, copy the body into a list with parameters replaced and
// # applied, then join the neighbours of ##. On success the caller owns the tokens from first to
// last; on failure both stay null and nothing is left allocated.
int xoParser::ExpandDefine(xoToken *deftoken, define_s *define, xoToken **first, xoToken **last) {
    *first = *last = nullptr;
    if (define->builtin) return ExpandBuiltinDefine(deftoken, define, first, last);

    xoToken *parms[MAX_DEFINEPARMS] = {};
    const int numparms = define->numparms < MAX_DEFINEPARMS ? define->numparms : MAX_DEFINEPARMS;
    auto freeParms = [&]() {
        // The body receives copies of the argument tokens, since a parameter can occur more than
        // once, so the originals are freed on each way out after reading them.
        for (int i = 0; i < numparms; i++) FreeTokenList(parms[i]);
    };
    if (define->numparms > 0 && !ReadDefineParms(define, parms, MAX_DEFINEPARMS)) {
        freeParms();
        return 0;
    }

    TokenList list;
    for (xoToken *dt = define->tokens; dt; dt = dt->next) {
        int parmnum = dt->type == TOKEN_NAME ? FindDefineParm(define, dt->c_str()) : -1;
        if (parmnum >= 0) {
            for (xoToken *pt = parms[parmnum]; pt; pt = pt->next) list.Append(*pt);
        } else if (IsPunct(dt, "#")) {
            // The operator needs a parameter name right behind it. Otherwise it is dropped with a
            // warning and the next body token is handled as usual.
            parmnum = dt->next ? FindDefineParm(define, dt->next->c_str()) : -1;
            if (parmnum < 0) {
                Warning("stringizing operator without define parameter");
                continue;
            }
            xoToken text;
            StringizeTokens(parms[parmnum], &text);
            text.line = deftoken->line;
            text.linesCrossed = 0;
            text.flags = 0;
            text.subtype = text.Length();
            list.Append(text);
            // The parameter name has been used up by the operator and must not be substituted a
            // second time.
            dt = dt->next;
        } else {
            // Body tokens take the line of the use, not of the definition, so __LINE__ inside a
            // define gives the line where it was called.
            list.Append(*dt)->line = deftoken->line;
        }
        // Growth is possible without recursion: if each define names the next one twice, 20 levels
        // make 2^20 = 1048576 tokens. Testing after each body token stops the list soon after it
        // passes the limit.
        if (list.count + expandedTokens > MAX_EXPANSION_TOKENS) {
            Error("define '%s' expands to more than %d tokens", define->name, MAX_EXPANSION_TOKENS);
            FreeTokenList(list.first);
            freeParms();
            return 0;
        }
        if (list.count + sourceExpandedTokens > MAX_SOURCE_EXPANSION_TOKENS) {
            Error("defines in this source expand to more than %d tokens", MAX_SOURCE_EXPANSION_TOKENS);
            FreeTokenList(list.first);
            freeParms();
            return 0;
        }
    }

    for (xoToken *t = list.first; t; t = t->next) {
        // The loop repeats on the same token, so a ## b ## c collapses into one.
        while (t->next && IsPunct(t->next, "##")) {
            xoToken *merger = t->next;
            xoToken *t2 = merger->next;
            if (!t2) break;
            if (!MergeTokens(t, t2)) {
                Error("can't merge '%s' with '%s'", t->c_str(), t2->c_str());
                FreeTokenList(list.first);
                freeParms();
                return 0;
            }
            t->next = t2->next;
            // If the token being removed was the end of the list, the end moves back; otherwise
            // the caller would link the unread list to freed memory.
            if (t2 == list.last) list.last = t;
            delete merger;
            delete t2;
        }
    }
    *first = list.first;
    *last = list.last;
    expandedTokens += list.count;
    sourceExpandedTokens += list.count;
    freeParms();
    return 1;
}

// ---- reading and directives ----

int xoParser::ReadToken(xoToken *token) {
    if (!ReadExpandedToken(token)) return 0;
    // A run of adjacent strings becomes one token.
    if (token->type == TOKEN_STRING && scriptStack && !(scriptStack->GetFlags() & LEXER_NO_STRING_CONCAT)) {
        xoToken next;
        while (ReadExpandedToken(&next)) {
            if (next.type != TOKEN_STRING) {
                // The token that ends the run belongs to the next read. Because the loop uses
                // ReadExpandedToken, strings that come out of defines join the run as well.
                UnreadSourceToken(&next);
                break;
            }
            *token += next;
        }
    }
    return 1;
}

int xoParser::ReadExpandedToken(xoToken *token) {
    for (;;) {
        if (!ReadSourceToken(token)) return 0;
        // Directives are looked at before the skip test, since the #else or #endif that ends a
        // skipped part lies inside it. Skipped tokens are dropped before defines are tried, so
        // nothing is expanded there.
        if (IsPunct(token, "#")) {
            if (!ReadDirective()) return 0;
            continue;
        }
        if (skipDepth > 0) continue;
        if (!(scriptStack->GetFlags() & LEXER_NO_DOLLAR_DIRECTIVES) && IsPunct(token, "$")) {
            // When this returns 0 the "$" falls through and is returned as ordinary punctuation,
            // with the name after it already put back by ReadDollarDirective if it was no known
            // directive.
            if (ReadDollarDirective()) continue;
        }
        if (token->type == TOKEN_NAME && !(token->flags & TOKENFLAG_NO_EXPAND)) {
            define_s *define = FindHashedDefine(defineHash, token->c_str());
            if (define) {
                if (!ExpandDefineIntoSource(token, define)) return 0;
                continue;
            }
        }
        return 1;
    }
}

void xoParser::SkipRestOfDirectiveLine() {
    xoToken token;
    // ReadLine puts back the first token of the next line, so only this line is lost, including
    // lines joined to it by a backslash.
    while (ReadLine(&token)) {
    }
}

int xoParser::ReadDirective() {
    xoToken token;
    if (!ReadSourceToken(&token)) {
        Error("found '#' without name");
        return 0;
    }
    if (token.linesCrossed > 0) {
        UnreadSourceToken(&token);
        Error("found '#' at end of line");
        return 0;
    }
    if (token.type != TOKEN_NAME) {
        Error("unknown precompiler directive '%s'", token.c_str());
        return 0;
    }
    // The conditional directives are dispatched even while skipping, because nested ones must be
    // pushed and popped to find the matching #endif.
    if (Is(&token, "if")) return Directive_if();
    if (Is(&token, "ifdef")) return Directive_ifdef();
    if (Is(&token, "ifndef")) return Directive_ifndef();
    if (Is(&token, "elif")) return Directive_elif();
    if (Is(&token, "else")) return Directive_else();
    if (Is(&token, "endif")) return Directive_endif();
    // Other directives in skipped text are discarded unread, so an unknown name or an #error there
    // has no effect.
    if (skipDepth > 0) {
        SkipRestOfDirectiveLine();
        return 1;
    }
    if (Is(&token, "include")) return Directive_include();
    if (Is(&token, "define")) return Directive_define();
    if (Is(&token, "undef")) return Directive_undef();
    if (Is(&token, "line")) return Directive_line();
    if (Is(&token, "error")) return Directive_error();
    if (Is(&token, "warning")) return Directive_warning();
    if (Is(&token, "pragma")) return Directive_pragma();
    if (Is(&token, "eval")) return Directive_eval();
    if (Is(&token, "evalfloat")) return Directive_evalfloat();
    Error("unknown precompiler directive '%s'", token.c_str());
    return 0;
}

int xoParser::ReadDollarDirective() {
    xoToken token;
    if (!ReadSourceToken(&token)) {
        Error("found '$' without name");
        return 0;
    }
    if (token.linesCrossed > 0) {
        UnreadSourceToken(&token);
        Error("found '$' at end of line");
        return 0;
    }
    if (token.type == TOKEN_NAME) {
        if (Is(&token, "evalint")) return DollarDirective_evalint();
        if (Is(&token, "evalfloat")) return DollarDirective_evalfloat();
    }
    UnreadSourceToken(&token);
    return 0;
}

// The name a directive takes, on its own line; a token that is not a name
// is put back.
int xoParser::ReadDirectiveName(xoToken *token, const char *noName, const char *notName) {
    if (!ReadLine(token)) {
        Error("%s", noName);
        return 0;
    }
    if (token->type != TOKEN_NAME) {
        UnreadSourceToken(token);
        // notName is used as the format itself and must contain exactly one "%s" for the token;
        // noName above is printed as plain text.
        Error(notName, token->c_str());
        return 0;
    }
    return 1;
}

int xoParser::Directive_if_def(int type) {
    xoToken token;
    if (!ReadDirectiveName(&token, "#ifdef without name", "expected name after #ifdef, found '%s'")) return 0;
    const bool defined = FindHashedDefine(defineHash, token.c_str()) != nullptr;
    // The last argument is the skip state: #ifdef skips when the name is missing, #ifndef when it
    // is present.
    PushIndent(type, type == INDENT_IFDEF ? !defined : defined);
    return 1;
}

int xoParser::Directive_if() {
    int value;
    if (!Evaluate(&value, nullptr, 1)) return 0;
    PushIndent(INDENT_IF, value == 0);
    return 1;
}

int xoParser::Directive_elif() {
    int type, skip;
    PopIndent(&type, &skip);
    if (!type || type == INDENT_ELSE) {
        Error("misplaced #elif");
        return 0;
    }
    int value;
    if (!Evaluate(&value, nullptr, 1)) return 0;
    PushIndent(INDENT_ELIF, value == 0);
    return 1;
}

int xoParser::Directive_else() {
    int type, skip;
    PopIndent(&type, &skip);
    if (!type) {
        Error("misplaced #else");
        return 0;
    }
    // An #else is pushed under its own type so that a second one can be told from the first and
    // rejected.
    if (type == INDENT_ELSE) {
        Error("#else after #else");
        return 0;
    }
    PushIndent(INDENT_ELSE, !skip);
    return 1;
}

int xoParser::Directive_endif() {
    int type, skip;
    // Popping is enough to resume reading, since PopIndent also takes the conditional out of
    // skipDepth.
    PopIndent(&type, &skip);
    if (!type) {
        Error("misplaced #endif");
        return 0;
    }
    return 1;
}

int xoParser::Directive_include() {
    xoToken token;
    if (!ReadSourceToken(&token)) {
        Error("#include without file name");
        return 0;
    }
    if (token.linesCrossed > 0) {
        // Token reading here is raw, so the file name has to be written out; a define in its place
        // is not expanded and ends in an error.
        UnreadSourceToken(&token);  // it belongs to the next line
        Error("#include without file name");
        return 0;
    }
    xoLexer *script = nullptr;
    xoStr path;
    if (token.type == TOKEN_STRING) {
        script = new xoLexer();
        // A quoted name is tried next to the including file, then exactly as written, then below
        // the include path. The first that loads wins.
        path = scriptStack->GetFileName();
        path.StripFilename();
        path += "/";
        path += token;
        if (!script->LoadFile(path.c_str())) {
            path = token;
            if (!script->LoadFile(path.c_str())) {
                path = includePath;
                path += token;
                if (!script->LoadFile(path.c_str())) {
                    delete script;
                    Error("file '%s' not found", path.c_str());
                    return 0;
                }
            }
        }
    } else if (IsPunct(&token, "<")) {
        path = includePath;
        bool closed = false;
        // The name arrives split into tokens, such as "a", "/" and "b", and is put together again
        // without spaces. Leaving the line ends it even without ">".
        while (ReadSourceToken(&token)) {
            if (token.linesCrossed > 0) {
                UnreadSourceToken(&token);
                break;
            }
            if (IsPunct(&token, ">")) {
                closed = true;
                break;
            }
            path += token;
        }
        if (!closed) Warning("#include missing trailing >");
        if (!path.Length()) {
            Error("#include without file name between < >");
            return 0;
        }
        // With this flag the directive is accepted but no file is opened.
        if (flags & LEXER_NO_BASE_INCLUDES) return 1;
        script = new xoLexer();
        if (!script->LoadFile(path.c_str())) {
            delete script;
            Error("file '%s' not found", path.c_str());
            return 0;
        }
    } else {
        Error("#include without file name");
        return 0;
    }
    // scriptDepth counts the main script too. The limit is tested before the push, so the stack
    // holds at most MAX_SCRIPT_DEPTH scripts.
    if (scriptDepth >= MAX_SCRIPT_DEPTH) {
        delete script;
        Error("includes nested more than %d deep", MAX_SCRIPT_DEPTH);
        return 0;
    }
    script->SetFlags(flags);
    script->SetPunctuations(punctuations);
    PushScript(script);
    return 1;
}

int xoParser::Directive_define() {
    xoToken token;
    if (!ReadDirectiveName(&token, "#define without name", "expected name after #define, found '%s'")) return 0;
    if (!defineHash) return 0;
    define_s *existing = FindHashedDefine(defineHash, token.c_str());
    if (existing) {
        if (existing->flags & DEFINE_FIXED) {
            Error("can't redefine '%s'", token.c_str());
            return 0;
        }
        Warning("redefinition of '%s'", token.c_str());
        // Directive_undef reads its name from the source, so the name is put back for it. The
        // local token still holds the text needed for the new define.
        UnreadSourceToken(&token);
        if (!Directive_undef()) return 0;
    }
    define_s *define = NewDefine(token.c_str(), true);
    // Added before the rest is parsed, so the hash owns the define on the error returns below and
    // frees it with the others.
    AddDefineToHash(define, defineHash);

    if (!ReadLine(&token)) return 1;
    // Only a bracket that touches the name starts a parameter list: "A(x)" takes a parameter,
    // while "A (1)" has the body "(1)".
    if (IsPunct(&token, "(") && token.whiteSpaceStart == token.whiteSpaceEnd) {
        // The closing bracket is looked for in the source as written: a
        // parameter that shares a define's name must not be expanded here.
        xoToken closing;
        const bool got = ReadSourceToken(&closing) != 0;
        if (!got || !IsPunct(&closing, ")")) {
            if (got) UnreadSourceToken(&closing);
            TokenList parms;
            for (;;) {
                if (!ReadLine(&token)) {
                    Error("expected define parameter");
                    return 0;
                }
                if (token.type != TOKEN_NAME) {
                    Error("invalid define parameter");
                    return 0;
                }
                if (FindDefineParm(define, token.c_str()) >= 0) {
                    Error("two the same define parameters");
                    return 0;
                }
                parms.Append(token)->ClearTokenWhiteSpace();
                // The define takes the list with its first token, so parameters already read are
                // freed with it if a later one is invalid.
                define->parms = parms.first;
                define->numparms++;
                if (!ReadLine(&token)) {
                    Error("define parameters not terminated");
                    return 0;
                }
                if (IsPunct(&token, ")")) break;
                if (!IsPunct(&token, ",")) {
                    Error("define not terminated");
                    return 0;
                }
            }
        }
        // A define may end after its parameters; it then expands to nothing.
        if (!ReadLine(&token)) return 1;
    }

    TokenList body;
    do {
        xoToken *t = body.Append(token);
        define->tokens = body.first;
        t->ClearTokenWhiteSpace();
        if (t->type == TOKEN_NAME && strcmp(t->c_str(), define->name) == 0) {
            // The flag keeps readers from expanding the name again: "#define foo foo + 1" gives
            // foo + 1 once and stops there.
            t->flags |= TOKENFLAG_NO_EXPAND;
            Warning("recursive define (removed recursion)");
        }
    } while (ReadLine(&token));
    // The loop above ran at least once, so both ends exist. A ## needs a token on each side to
    // join.
    if (IsPunct(body.first, "##") || IsPunct(body.last, "##")) {
        Error("define with misplaced ##");
        return 0;
    }
    return 1;
}

int xoParser::Directive_undef() {
    xoToken token;
    if (!ReadDirectiveName(&token, "undef without name", "expected name but found '%s'")) return 0;
    define_s *define = FindHashedDefine(defineHash, token.c_str());
    if (define) {
        if (define->flags & DEFINE_FIXED) {
            // A fixed define is kept and the directive still succeeds. A name that was not defined
            // is accepted silently.
            Warning("can't undef '%s'", token.c_str());
            return 1;
        }
        RemoveHashedDefine(define);
        FreeDefine(define);
    }
    return 1;
}

int xoParser::Directive_line() {
    Error("#line directive not supported");
    // The arguments are thrown away so that they do not turn up as ordinary tokens, and the result
    // 1 lets reading go on.
    SkipRestOfDirectiveLine();
    return 1;
}

int xoParser::Directive_pragma() {
    Warning("#pragma directive not supported");
    SkipRestOfDirectiveLine();
    return 1;
}

int xoParser::Directive_error() {
    xoToken token;
    if (!ReadLine(&token) || token.type != TOKEN_STRING) {
        Error("#error without string");
        return 0;
    }
    Error("#error: %s", token.c_str());
    return 1;
}

int xoParser::Directive_warning() {
    xoToken token;
    if (!ReadLine(&token) || token.type != TOKEN_STRING) {
        Warning("#warning without string");
        return 0;
    }
    Warning("#warning: %s", token.c_str());
    return 1;
}

// Builds a number token from the magnitude and pushes it, then the sign if needed, so -5 is read
// back as "-" and "5". The $ forms store the values in the token and mark them valid; for the #
// forms only the text is given.
void xoParser::PushEvalNumber(bool integerMode, bool dollar, int intValue, double floatValue) {
    xoToken token;
    char text[512];
    bool negative;
    token.type = TOKEN_NUMBER;
    if (integerMode) {
        negative = intValue < 0;
        // The lowest integer has no positive counterpart in 32 bits.
        const unsigned int magnitude = negative ? 0u - (unsigned int)intValue : (unsigned int)intValue;
        snprintf(text, sizeof text, "%u", magnitude);
        token.subtype = NUMBER_INTEGER | NUMBER_DECIMAL | NUMBER_LONG;
        if (dollar) {
            token.integerValue = magnitude;
            token.floatValue = magnitude;
        }
    } else {
        negative = floatValue < 0.0;
        double magnitude = std::fabs(floatValue);
        if (!dollar) magnitude = (float)magnitude;
        // The text has two decimals, so 3.14159 is written as "3.14", while the $ form keeps the
        // full value in floatValue. Even the largest double has 309 digits before the point and
        // fits the buffer.
        snprintf(text, sizeof text, "%1.2f", magnitude);
        token.subtype = NUMBER_DECIMAL | NUMBER_LONG | NUMBER_FLOAT;
        if (dollar) {
            token.floatValue = magnitude;
            // Converting NaN or a value too large for unsigned int is undefined in C++, so both
            // are handled before the cast.
            if (std::isnan(magnitude)) token.integerValue = 0;
            else if (magnitude >= 4294967295.0) token.integerValue = 4294967295u;
            else token.integerValue = (unsigned int)magnitude;
        }
    }
    if (dollar) token.subtype |= NUMBER_VALUES_VALID;
    token = text;
    token.line = scriptStack ? scriptStack->GetLineNum() : 0;
    token.linesCrossed = 0;
    token.flags = 0;
    UnreadSourceToken(&token);
    if (negative) UnreadSignToken();
}

// #eval, #evalfloat, $evalint and $evalfloat: the value goes back into the
// stream as a number, after a "-" when it is negative.
int xoParser::EvalDirective(bool integerMode, bool dollar) {
    int intValue = 0;
    double floatValue = 0.0;
    // Exactly one output pointer is set; the other is null to match the mode passed in integer.
    int *intOut = integerMode ? &intValue : nullptr;
    double *floatOut = integerMode ? nullptr : &floatValue;
    const int integer = integerMode ? 1 : 0;
    if (!(dollar ? DollarEvaluate(intOut, floatOut, integer) : Evaluate(intOut, floatOut, integer))) return 0;
    PushEvalNumber(integerMode, dollar, intValue, floatValue);
    return 1;
}

// ---- token reading beyond the shared operations ----

int xoParser::ReadTokenOnLine(xoToken *token) {
    // Reads into a local token, so the caller's token is untouched on failure. Unlike ReadLine
    // this goes through defines and directives, and has no backslash continuation.
    xoToken read;
    if (!ReadToken(&read)) return 0;
    if (!read.linesCrossed) {
        *token = read;
        return 1;
    }
    UnreadSourceToken(&read);
    return 0;
}

const char *xoParser::ParseBracedSectionExact(xoStr &out, int tabs) {
    if (!scriptStack) {
        out.Clear();
        return out.c_str();
    }
    // Goes straight to the current script, so tokens on the unread list and defines play no part
    // in the result.
    return scriptStack->ParseBracedSectionExact(out, tabs);
}

// The marker and the end must both lie in the text being read; where an
// include came or went in between, the text being read is taken from its
// start.
void xoParser::GetStringFromMarker(xoStr &out, bool clean) {
    if (!scriptStack) return;
    const char *begin = scriptStack->GetBuffer();
    const char *end = begin + scriptStack->GetLength();
    // Compared as addresses: the marker may point into a text already freed.
    auto inText = [&](const char *p) {
        return p && (uintptr_t)p >= (uintptr_t)begin && (uintptr_t)p <= (uintptr_t)end;
    };
    const char *from = inText(marker) ? marker : begin;
    // The text ends before the white space of the next unread token, since that token has not been
    // consumed yet; without one it ends at the cursor. A token made by an expansion may not point
    // into this text, and then the cursor is used as well.
    const char *to = unreadTokens ? unreadTokens->whiteSpaceStart : scriptStack->GetCursor();
    if (!inText(to)) to = scriptStack->GetCursor();
    if (to < from) to = from;

    xoStr piece;
    for (const char *p = from; p < to; p++) piece += *p;
    if (!clean) {
        out = piece;
        return;
    }
    // The clean form parses the piece again and joins the tokens without spaces. The temporary
    // parser knows the global defines but not those made in this source.
    xoParser temp(piece.c_str(), piece.Length(), "temp", flags);
    xoToken token;
    while (temp.ReadToken(&token)) out += token;
}

}  // namespace vesk
