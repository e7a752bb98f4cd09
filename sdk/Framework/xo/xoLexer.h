#pragma once
// Splits one text source into tokens: names, numbers, quoted strings and
// literals, and punctuation, skipping white space and C-style comments.
#include "xo/xoTokenReader.h"

namespace vesk {

// Lexer flags; the parser hands its own to every lexer it opens.
constexpr int LEXER_NO_ERRORS = 0x1;
constexpr int LEXER_NO_WARNINGS = 0x2;
constexpr int LEXER_NO_STRING_CONCAT = 0x8;
constexpr int LEXER_RAW_STRINGS = 0x10;
constexpr int LEXER_NO_DOLLAR_DIRECTIVES = 0x20;
constexpr int LEXER_NO_BASE_INCLUDES = 0x40;
constexpr int LEXER_PATH_NAMES = 0x80;
constexpr int LEXER_NUMBER_NAMES = 0x100;
constexpr int LEXER_IP_ADDRESSES = 0x200;
constexpr int LEXER_FLOAT_EXCEPTIONS = 0x400;
constexpr int LEXER_MULTICHAR_LITERALS = 0x800;
constexpr int LEXER_BACKSLASH_CONCAT = 0x1000;
constexpr int LEXER_ONLY_STRINGS = 0x2000;

// One row of a punctuation set; a set ends with a row whose text is null.
struct punctuation_s {
    const char *text;
    int identifier;
};

extern const punctuation_s default_punctuations[];

class xoLexer : public xoTokenReader<xoLexer> {
public:
    xoLexer();
    explicit xoLexer(int flags);
    xoLexer(const char *fileName, int flags);
    // The text must stay alive and unchanged until FreeSource and must end
    // with a character 0.
    xoLexer(const char *text, int length, const char *name, int flags);
    ~xoLexer();
    xoLexer(const xoLexer &) = delete;
    xoLexer &operator=(const xoLexer &) = delete;

    int LoadFile(const char *fileName);
    int LoadMemory(const char *text, int length, const char *name, int startLine = 1);
    void FreeSource();
    void Reset();

    int ReadToken(xoToken *token);
    void UnreadToken(const xoToken *token);
    int CheckString(const char *text) const;
    int EndOfFile() const { return cursor >= end; }
    int NumLinesCrossed() const { return line - lastLine; }
    int GetLastWhiteSpace(xoStr &out) const;
    int GetLastWhiteSpaceStart() const { return whiteSpaceStart ? (int)(whiteSpaceStart - buffer) : 0; }
    int GetLastWhiteSpaceEnd() const { return whiteSpaceEnd ? (int)(whiteSpaceEnd - buffer) : 0; }
    bool HadError() const { return hadError; }
    void Error(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char *format, ...) __attribute__((format(printf, 2, 3)));
    static void SetBaseFolder(const char *path);
    static const char *GetBaseFolder() { return baseFolder; }

    void SetPunctuations(const punctuation_s *set);
    const char *GetPunctuationFromId(int identifier) const;
    int GetPunctuationId(const char *text) const;

    // Token reading beyond the shared operations.
    int ReadTokenOnLine(xoToken *token);
    float ParseFloat(bool *errorFlag = nullptr) { return ReadFloatValue(errorFlag); }
    const char *ParseBracedSection(xoStr &out) { return ReadBracedSection(out, -1); }
    const char *ParseBracedSectionExact(xoStr &out, int tabs = -1);
    const char *ReadRestOfLine(xoStr &out);
    // The last token read and the white space before it are read again.
    void PutBackToken(const xoToken *) {
        cursor = lastCursor;
        line = lastLine;
    }
    const char *ReadingPunctuationFromId(int identifier) const { return GetPunctuationFromId(identifier); }

    int IsLoaded() const { return loaded; }
    int GetLineNum() const { return line; }
    int GetFlags() const { return flags; }
    void SetFlags(int newFlags) { flags = newFlags; }
    const char *GetFileName() const { return fileName.c_str(); }
    int GetFileOffset() const { return (int)(cursor - buffer); }
    const char *GetBuffer() const { return buffer; }
    const char *GetCursor() const { return cursor; }
    int GetLength() const { return length; }

private:
    friend class xoParser;

    void Init(int newFlags);
    void CreatePunctuationTable(const punctuation_s *set);
    int ReadWhiteSpace();
    int ReadName(xoToken *token);
    int ReadNumber(xoToken *token);
    int ReadString(xoToken *token, int quote);
    int ReadEscapeCharacter(char *out);
    int ReadPunctuation(xoToken *token);
    void ReleaseOwnTables();
    void Report(bool error, const char *format, va_list args);

    int loaded;
    xoStr fileName;
    int allocated;
    const char *buffer;
    const char *cursor;
    const char *end;
    const char *lastCursor;
    const char *whiteSpaceStart;
    const char *whiteSpaceEnd;
    unsigned int fileTime;
    int length;
    int line;
    int lastLine;
    int tokenAvailable;
    int flags;
    const punctuation_s *punctuations;
    int *punctuationTable;
    int *nextPunctuation;
    xoToken unreadToken;
    xoLexer *next;
    bool hadError;

    static char baseFolder[256];
};

}  // namespace vesk
