#pragma once
// A C-like preprocessor over a stack of lexers: includes, defines with
// parameters, conditional sections, evaluation directives; hands the
// resulting token stream to its caller.
#include "xo/xoLexer.h"

namespace vesk {

// A name token with this flag is never expanded.
constexpr int TOKENFLAG_NO_EXPAND = 0x1;
// A fixed define can be neither redefined nor removed.
constexpr int DEFINE_FIXED = 0x1;

constexpr int BUILTIN_LINE = 1;
constexpr int BUILTIN_FILE = 2;
constexpr int BUILTIN_DATE = 3;
constexpr int BUILTIN_TIME = 4;
constexpr int BUILTIN_STDC = 5;

constexpr int INDENT_IF = 1;
constexpr int INDENT_ELSE = 2;
constexpr int INDENT_ELIF = 4;
constexpr int INDENT_IFDEF = 8;
constexpr int INDENT_IFNDEF = 16;

constexpr int DEFINEHASHSIZE = 2048;
// Arguments read for one define use.
constexpr int MAX_DEFINEPARMS = 128;
// Scripts open at once: the loaded source and the files it includes.
constexpr int MAX_SCRIPT_DEPTH = 64;
// Tokens that define expansions may make between two tokens read from a
// script; only a runaway tree of defines gets near it.
constexpr int MAX_EXPANSION_TOKENS = 65536;
// Tokens that define expansions may make over a whole source: many uses of a
// define just under the limit above would otherwise cost as much as a hang.
constexpr int MAX_SOURCE_EXPANSION_TOKENS = 1 << 20;
// Defines expanded inside the arguments of a define that is being read, one
// within the other; each takes a step of the machine stack.
constexpr int MAX_EXPANSION_DEPTH = 64;

struct define_s {
    char *name;
    int flags;
    int builtin;
    int numparms;
    xoToken *parms;
    xoToken *tokens;
    define_s *next;
    define_s *bucketNext;
};

// A define whose expansion is still being read; a name inside it that
// names the define again would start a cycle.
struct expansion_s {
    define_s *define;
    const xoToken *end;  // the pushed-back token after the expansion, or null
    expansion_s *next;
};

struct indent_s {
    int type;
    int skip;
    xoLexer *script;
    indent_s *next;
};

int PC_OperatorPriority(int identifier);

class xoParser : public xoTokenReader<xoParser> {
public:
    xoParser();
    explicit xoParser(int flags);
    xoParser(const char *filename, int flags);
    xoParser(const char *buffer, int length, const char *name, int flags);
    ~xoParser();
    xoParser(const xoParser &) = delete;
    xoParser &operator=(const xoParser &) = delete;

    int LoadFile(const char *filename);
    int LoadMemory(const char *buffer, int length, const char *name);
    void FreeSource(bool keepDefines = false);
    int IsLoaded() const { return sourceLoaded; }
    const char *GetFileName() const { return sourceName.c_str(); }
    static void SetBaseFolder(const char *path) { xoLexer::SetBaseFolder(path); }
    void SetIncludePath(const char *path);
    void SetPunctuations(const punctuation_s *set) { punctuations = set; }
    void SetFlags(int flags);
    int GetFlags() const { return flags; }
    void SetMarker() { marker = nullptr; }
    int GetLineNum() const { return scriptStack ? scriptStack->GetLineNum() : 0; }

    // The preprocessed stream.
    int ReadToken(xoToken *token);
    int ReadSourceToken(xoToken *token);
    int UnreadSourceToken(const xoToken *token);
    int UnreadToken(const xoToken *token) { return UnreadSourceToken(token); }
    int ReadLine(xoToken *token);
    void UnreadSignToken();
    int GetLastWhiteSpace(xoStr &out) const;
    void PushScript(xoLexer *script);
    void PushIndent(int type, int skip);
    void PopIndent(int *type, int *skip);

    void Error(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    void Warning(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    const char *GetPunctuationFromId(int number) const;
    int GetPunctuationId(const char *text) const;

    // Token reading beyond the shared operations.
    int ReadTokenOnLine(xoToken *token);
    float ParseFloat() { return ReadFloatValue(nullptr); }
    const char *ParseBracedSection(xoStr &out, int tabs = -1) { return ReadBracedSection(out, tabs); }
    const char *ParseBracedSectionExact(xoStr &out, int tabs = -1);
    void GetStringFromMarker(xoStr &out, bool clean = false);
    void PutBackToken(const xoToken *token) { UnreadSourceToken(token); }
    const char *ReadingPunctuationFromId(int identifier) const {
        return scriptStack ? scriptStack->GetPunctuationFromId(identifier) : GetPunctuationFromId(identifier);
    }

    // The define store.
    define_s *FindHashedDefine(define_s **hash, const char *name) const;
    void AddDefineToHash(define_s *define, define_s **hash);
    static define_s *FindDefine(define_s *list, const char *name);
    int FindDefineParm(define_s *define, const char *name) const;
    static void FreeDefine(define_s *define);
    static define_s *CopyDefine(define_s *define);
    define_s *CopyFirstDefine();
    void AddGlobalDefinesToSource();
    static int RemoveGlobalDefine(const char *name);
    static void RemoveAllGlobalDefines();
    static void PrintDefine(define_s *define);
    static define_s *DefineFromString(const char *text);
    int AddDefine(const char *text);
    static int AddGlobalDefine(const char *text);
    void AddBuiltinDefines();

    // Define expansion.
    int ExpandDefine(xoToken *deftoken, define_s *define, xoToken **first, xoToken **last);
    int ExpandBuiltinDefine(xoToken *deftoken, define_s *define, xoToken **first, xoToken **last);
    int ExpandDefineIntoSource(xoToken *deftoken, define_s *define);
    int ReadDefineParms(define_s *define, xoToken **parms, int maxparms);
    int StringizeTokens(xoToken *tokens, xoToken *token);
    int MergeTokens(xoToken *t1, xoToken *t2);

    // Expressions.
    int EvaluateTokens(xoToken *tokens, int *intResult, double *floatResult, int integer);
    int Evaluate(int *intResult, double *floatResult, int integer);
    int DollarEvaluate(int *intResult, double *floatResult, int integer);

private:
    int ReadExpandedToken(xoToken *token);
    int CollectAndEvaluate(xoToken *token, bool dollar, int *intResult, double *floatResult, int integer);
    int ReadDirective();
    int ReadDirectiveName(xoToken *token, const char *noName, const char *notName);
    int ReadDollarDirective();
    int Directive_if_def(int type);
    int Directive_ifdef() { return Directive_if_def(INDENT_IFDEF); }
    int Directive_ifndef() { return Directive_if_def(INDENT_IFNDEF); }
    int Directive_if();
    int Directive_elif();
    int Directive_else();
    int Directive_endif();
    int Directive_include();
    int Directive_define();
    int Directive_undef();
    int Directive_line();
    int Directive_error();
    int Directive_warning();
    int Directive_pragma();
    int Directive_eval() { return EvalDirective(true, false); }
    int Directive_evalfloat() { return EvalDirective(false, false); }
    int DollarDirective_evalint() { return EvalDirective(true, true); }
    int DollarDirective_evalfloat() { return EvalDirective(false, true); }
    int EvalDirective(bool integerMode, bool dollar);

    void Init(int newFlags);
    int StartSource(xoLexer *script, const char *name);
    void SkipRestOfDirectiveLine();
    void PushExpansion(xoToken *deftoken, xoToken *first, xoToken *last);
    int ExpandName(xoToken *token, define_s *define);
    void PushEvalNumber(bool integerMode, bool dollar, int intValue, double floatValue);
    xoLexer *NewScript();
    define_s *NewDefine(const char *name, bool cleared);
    void RemoveHashedDefine(define_s *define);
    static void FreeTokenList(xoToken *list);
    void EndExpansions(const xoToken *reached);

    int sourceLoaded;
    xoStr sourceName;
    xoStr includePath;
    const punctuation_s *punctuations;
    int flags;
    xoLexer *scriptStack;
    xoToken *unreadTokens;
    define_s *defineList;
    define_s **defineHash;
    indent_s *indentStack;
    int skipDepth;
    const char *marker;
    int scriptDepth;
    int expandedTokens;
    int sourceExpandedTokens;
    int expansionDepth;
    expansion_s *activeExpansions;

    static define_s *globaldefines;
};

}  // namespace vesk
