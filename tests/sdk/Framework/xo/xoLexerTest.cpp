/*
 * Feeds short sources to xoLexer and compares the tokens, line numbers and printed messages with
 * exact expectations. Most tests go through Lex, which reads a source to its end and returns
 * copies of the tokens together with the error flag and the log text; tables then hold one source
 * per row with the flags it is read under. Tests of unreading, loading, punctuation sets and line
 * reading drive a lexer step by step, since there the order of calls is what matters. The base
 * folder is static in xoLexer, so the test that sets it also resets it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XoLogCapture.h"
#include "kit/TempDir.h"
#include "xo/xoLexer.h"

using namespace vesk;

namespace {

// Everything a test checks after the lexer is gone: the tokens are copies and the log is plain
// text.
struct Lexed {
    std::vector<xoToken> tokens;
    int lastResult = 0;
    bool hadError = false;
    std::string out;
};

// Reads every token of a source until ReadToken gives 0.
Lexed Lex(const std::string &source, int flags = 0) {
    // The capture starts before the lexer is built, so messages from loading are caught too. The
    // name \"src\" is what the expected messages show as the file.
    XoLogCapture log;
    Lexed r;
    xoLexer lexer(source.c_str(), (int)source.size(), "src", flags);
    xoToken t;
    while ((r.lastResult = lexer.ReadToken(&t)) != 0) r.tokens.push_back(t);
    r.hadError = lexer.HadError();
    r.out = log.Out();
    return r;
}

// Builds each string from the token's length, because a token may hold a character 0, as the
// \"\\q\" escape does, and c_str alone would cut it there.
std::vector<std::string> Texts(const Lexed &r) {
    std::vector<std::string> texts;
    for (const xoToken &t : r.tokens) texts.push_back(std::string(t.c_str(), (size_t)t.Length()));
    return texts;
}

using Strings = std::vector<std::string>;

}  // namespace

// One source holding every kind of token, with positions and values.
TEST(xoLexer, ReadsEveryKindOfToken) {
    const std::string source =
        "name _under9 42 017 0x1F 0b101 10UL\n"
        "  1.5f 2.5e3 5e-1 .25 3.0L \"a\\tb\\\"c\" 'x' ; '\\n'\n"
        "/* block\n comment */ >>= , \"joined\" \"two\"\n"
        "// line comment\n"
        "last";
    // The meaning of subtype depends on the type: the length for names and strings, the character
    // for literals, the id for punctuation, and a set of NUMBER_ bits for numbers. Number suffixes
    // leave the text but stay in those bits, so 10UL reads as \"10\" with unsigned and long set.
    // The integer is the value cut towards zero: 1.5 gives 1 and 5e-1 gives 0.
    struct Want {
        int type;
        const char *text;
        int subtype;  // -1: not checked
        int line;
        int linesCrossed;
        bool space;
        unsigned int integer;
        double value;
    } want[] = {
        {TOKEN_NAME, "name", 4, 1, 0, false, 0, 0},
        {TOKEN_NAME, "_under9", 7, 1, 0, true, 0, 0},
        {TOKEN_NUMBER, "42", NUMBER_DECIMAL | NUMBER_INTEGER, 1, 0, true, 42, 42},
        {TOKEN_NUMBER, "017", NUMBER_OCTAL | NUMBER_INTEGER, 1, 0, true, 15, 15},
        {TOKEN_NUMBER, "0x1F", NUMBER_HEX | NUMBER_INTEGER, 1, 0, true, 31, 31},
        {TOKEN_NUMBER, "0b101", NUMBER_BINARY | NUMBER_INTEGER, 1, 0, true, 5, 5},
        {TOKEN_NUMBER, "10", NUMBER_DECIMAL | NUMBER_INTEGER | NUMBER_UNSIGNED | NUMBER_LONG, 1, 0, true, 10, 10},
        {TOKEN_NUMBER, "1.5", NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_SINGLE, 2, 1, true, 1, 1.5},
        {TOKEN_NUMBER, "2.5e3", NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_DOUBLE, 2, 0, true, 2500, 2500},
        {TOKEN_NUMBER, "5e-1", NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_DOUBLE, 2, 0, true, 0, 0.5},
        {TOKEN_NUMBER, ".25", NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_DOUBLE, 2, 0, true, 0, 0.25},
        {TOKEN_NUMBER, "3.0", NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_EXTENDED, 2, 0, true, 3, 3},
        {TOKEN_STRING, "a\tb\"c", 5, 2, 0, true, 0, 0},
        {TOKEN_LITERAL, "x", 'x', 2, 0, true, 0, 0},
        {TOKEN_PUNCTUATION, ";", 41, 2, 0, true, 0, 0},
        {TOKEN_LITERAL, "\n", '\n', 2, 0, true, 0, 0},
        {TOKEN_PUNCTUATION, ">>=", 1, 4, 2, true, 0, 0},
        {TOKEN_PUNCTUATION, ",", 40, 4, 0, true, 0, 0},
        {TOKEN_STRING, "joinedtwo", 9, 4, 0, true, 0, 0},
        {TOKEN_NAME, "last", 4, 6, 2, true, 0, 0},
    };
    const Lexed r = Lex(source);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.hadError);
    ASSERT_EQ(r.tokens.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < r.tokens.size(); i++) {
        // A copy that may be changed, because NumberValue fills in the values of the token it is
        // called on.
        xoToken t = r.tokens[i];
        const Want &w = want[i];
        EXPECT_EQ(t.type, w.type) << w.text;
        EXPECT_STREQ(t.c_str(), w.text);
        if (w.subtype >= 0) {
            EXPECT_EQ(t.subtype, w.subtype) << w.text;
        }
        EXPECT_EQ(t.line, w.line) << w.text;
        EXPECT_EQ(t.linesCrossed, w.linesCrossed) << w.text;
        EXPECT_EQ(t.whiteSpaceStart != t.whiteSpaceEnd, w.space) << w.text;
        EXPECT_EQ(t.flags, 0);
        if (t.type == TOKEN_NUMBER) {
            EXPECT_EQ(t.integerValue, 0u) << "values wait for demand";
            EXPECT_FALSE(t.subtype & NUMBER_VALUES_VALID);
            t.NumberValue();
            EXPECT_EQ(t.integerValue, w.integer) << w.text;
            EXPECT_DOUBLE_EQ(t.floatValue, w.value) << w.text;
        }
    }
}

TEST(xoLexer, EveryDefaultPunctuation) {
    std::string spaced, packed;
    for (int i = 0; default_punctuations[i].text; i++) {
        // The space keeps neighbouring rows from being read together as one longer punctuation.
        spaced += default_punctuations[i].text;
        spaced += ' ';
    }
    const Lexed r = Lex(spaced);
    // Has to stop the test on a wrong count, since the loop below indexes 52 tokens. The default
    // ids run from 1 to 52 in table order.
    ASSERT_EQ(r.tokens.size(), 52u);
    for (int i = 0; i < 52; i++) {
        EXPECT_EQ(r.tokens[i].type, TOKEN_PUNCTUATION);
        EXPECT_STREQ(r.tokens[i].c_str(), default_punctuations[i].text);
        EXPECT_EQ(r.tokens[i].subtype, i + 1);
    }
    EXPECT_EQ(default_punctuations[5].text, std::string("||"));
    EXPECT_EQ(default_punctuations[49].text, std::string("\\"));
}

TEST(xoLexer, LongestPunctuationWins) {
    // At each position the longest row of the set that fits is taken, and reading goes on after
    // it. In a-->=b the lexer takes --, since --> is no row, and then >=. Two dots come out as two
    // single ones, because the set has . and ... but nothing of two dots.
    struct Case {
        const char *source;
        Strings texts;
        std::vector<int> types;
    } cases[] = {
        {">>=", {">>="}, {TOKEN_PUNCTUATION}},
        {">>x", {">>", "x"}, {TOKEN_PUNCTUATION, TOKEN_NAME}},
        {"->x", {"->", "x"}, {TOKEN_PUNCTUATION, TOKEN_NAME}},
        {"..", {".", "."}, {TOKEN_PUNCTUATION, TOKEN_PUNCTUATION}},
        {".*", {".*"}, {TOKEN_PUNCTUATION}},
        {"...", {"..."}, {TOKEN_PUNCTUATION}},
        {"a-->=b", {"a", "--", ">=", "b"}, {TOKEN_NAME, TOKEN_PUNCTUATION, TOKEN_PUNCTUATION, TOKEN_NAME}},
        {"x/y", {"x", "/", "y"}, {TOKEN_NAME, TOKEN_PUNCTUATION, TOKEN_NAME}},
    };
    for (const Case &c : cases) {
        const Lexed r = Lex(c.source);
        EXPECT_EQ(Texts(r), c.texts) << c.source;
        // Both bounds are needed: a wrong token count has already been reported by the text check
        // and must not lead to a read past either vector.
        for (size_t i = 0; i < r.tokens.size() && i < c.types.size(); i++)
            EXPECT_EQ(r.tokens[i].type, c.types[i]) << c.source;
    }
    const Lexed r = Lex(">>x ->");
    EXPECT_EQ(r.tokens[0].subtype, 21);
    EXPECT_EQ(r.tokens[2].subtype, 23);
}

TEST(xoLexer, NumberForms) {
    // Shows where a number ends. In 09 the leading 0 starts an octal number, 9 is no octal digit,
    // and so a second number begins. Suffix letters l and u are taken in either order, which
    // leaves x of 7lux as a name. Only a small e starts an exponent, so 1E5 gives 1 and E5. With
    // LEXER_NUMBER_NAMES, 3dmodel becomes one name and its subtype is the length 7. Only the first
    // token's subtype is compared.
    struct Case {
        const char *source;
        int flags;
        Strings texts;
        std::vector<int> types;
        int firstSubtype;
    } cases[] = {
        {"0x1F", 0, {"0x1F"}, {TOKEN_NUMBER}, 5},
        {"0b101", 0, {"0b101"}, {TOKEN_NUMBER}, 0x11},
        {"017", 0, {"017"}, {TOKEN_NUMBER}, 9},
        {"09", 0, {"0", "9"}, {TOKEN_NUMBER, TOKEN_NUMBER}, 9},
        {"1.5f", 0, {"1.5"}, {TOKEN_NUMBER}, NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_SINGLE},
        {"10UL", 0, {"10"}, {TOKEN_NUMBER}, 0x63},
        {"7lux", 0, {"7", "x"}, {TOKEN_NUMBER, TOKEN_NAME}, 0x63},
        {"1e5", 0, {"1e5"}, {TOKEN_NUMBER}, NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_DOUBLE},
        {"1E5", 0, {"1", "E5"}, {TOKEN_NUMBER, TOKEN_NAME}, 3},
        {".5", 0, {".5"}, {TOKEN_NUMBER}, NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_DOUBLE},
        {"2.)", 0, {"2.", ")"}, {TOKEN_NUMBER, TOKEN_PUNCTUATION}, NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_DOUBLE},
        {"3dmodel", 0, {"3", "dmodel"}, {TOKEN_NUMBER, TOKEN_NAME}, 3},
        {"3dmodel", LEXER_NUMBER_NAMES, {"3dmodel"}, {TOKEN_NAME}, 7},
        {"1.2.3.4:80", LEXER_IP_ADDRESSES, {"1.2.3.4:80"}, {TOKEN_NUMBER}, NUMBER_IP_ADDRESS | NUMBER_IP_PORT},
        {"10.0.0.1 x", LEXER_IP_ADDRESSES, {"10.0.0.1", "x"}, {TOKEN_NUMBER, TOKEN_NAME}, NUMBER_IP_ADDRESS},
        {"1.#INF", LEXER_FLOAT_EXCEPTIONS, {"1.#INF"}, {TOKEN_NUMBER},
         NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_INFINITE | NUMBER_DOUBLE},
        {"1.#QNAN0f", LEXER_FLOAT_EXCEPTIONS, {"1.#QNAN0"}, {TOKEN_NUMBER},
         NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_NAN | NUMBER_SINGLE},
        {"1.#IND", LEXER_FLOAT_EXCEPTIONS, {"1.#IND"}, {TOKEN_NUMBER},
         NUMBER_DECIMAL | NUMBER_FLOAT | NUMBER_INDEFINITE | NUMBER_DOUBLE},
    };
    for (const Case &c : cases) {
        const Lexed r = Lex(c.source, c.flags);
        EXPECT_EQ(r.out, "") << c.source;
        EXPECT_EQ(Texts(r), c.texts) << c.source;
        for (size_t i = 0; i < r.tokens.size() && i < c.types.size(); i++)
            EXPECT_EQ(r.tokens[i].type, c.types[i]) << c.source;
        if (!r.tokens.empty()) {
            EXPECT_EQ(r.tokens[0].subtype, c.firstSubtype) << c.source;
        }
    }
}

TEST(xoLexer, StringsAndEscapes) {
    // Escapes with digits are decimal, or hexadecimal after x: \\x41 and \\65 both give A. A value
    // over 255, such as 0x1FF = 511, is cut to 255 with a message. An unknown escape gives a
    // character 0 and its letter is then read as ordinary text. Adjacent strings join, also across
    // lines, but a string never joins a literal. With LEXER_NO_STRING_CONCAT and
    // LEXER_BACKSLASH_CONCAT together they join only over a backslash at the end of the line.
    struct Case {
        const char *source;
        int flags;
        std::vector<std::string> texts;
        const char *out;
    } cases[] = {
        {"\"\\x41\\65\"", 0, {"AA"}, ""},
        {"\"\\x1FF\"", 0, {"\xff"}, "file src, line 1: too large value in escape character\n"},
        {"\"\\99999999999999999999\"", 0, {"\xff"}, "file src, line 1: too large value in escape character\n"},
        {"\"\\q\"", 0, {std::string("\0q", 2)}, "file src, line 1: unknown escape char\n"},
        {"\"\\a\\b\\f\\n\\r\\t\\v\\?\\\\\\'\"", 0, {"\a\b\f\n\r\t\v?\\'"}, ""},
        {"\"\\x\"", 0, {std::string("\0", 1)}, ""},
        {"\"a\\\"", LEXER_RAW_STRINGS, {"a\\"}, ""},
        {"\"ab\"\n\"cd\"", 0, {"abcd"}, ""},
        {"\"ab\"\n\"cd\"", LEXER_NO_STRING_CONCAT, {"ab", "cd"}, ""},
        {"\"ab\" /* c */ 'x'", 0, {"ab", "x"}, ""},
        {"'a' 'b'", 0, {"ab"}, "file src, line 1: literal is not one character long\n"},
        {"'ab'", LEXER_MULTICHAR_LITERALS, {"ab"}, ""},
        {"\"ab\" \\\n \"cd\"", LEXER_NO_STRING_CONCAT | LEXER_BACKSLASH_CONCAT, {"abcd"}, ""},
        {"\"ab\" x", LEXER_NO_STRING_CONCAT | LEXER_BACKSLASH_CONCAT, {"ab", "x"}, ""},
        {"\"\"", 0, {""}, ""},
    };
    for (const Case &c : cases) {
        const Lexed r = Lex(c.source, c.flags);
        EXPECT_EQ(r.out, c.out) << c.source;
        EXPECT_EQ(Texts(r), c.texts) << c.source;
    }
    const Lexed lit = Lex("'ab'");
    ASSERT_EQ(lit.tokens.size(), 1u);
    EXPECT_EQ(lit.tokens[0].type, TOKEN_LITERAL);
    // The subtype of a literal is its first character, 97 for a. It is taken as a signed char, so
    // \\xFF gives -1.
    EXPECT_EQ(lit.tokens[0].subtype, 97);
    EXPECT_EQ(Lex("'\\xFF'").tokens[0].subtype, -1);
    const Lexed nul = Lex("\"\\0z\"");
    EXPECT_EQ(nul.tokens[0].subtype, 2) << "a character 0 counts in the length";
}

TEST(xoLexer, ErrorsStopTheRead) {
    // Rows differ in whether the lexer gives up. An error ends the reading, except that 1.#INF is
    // still delivered as a token although the error is set. LEXER_NO_ERRORS silences the text but
    // not HadError. A nested comment is only a warning: the comment ends at the first closing
    // mark, c is read, and no error is set. A comment that never closes ends the source quietly.
    struct Case {
        const char *source;
        int flags;
        size_t tokensBefore;
        const char *out;
        bool error;
    } cases[] = {
        {"a 1.2.3", 0, 1, "file src, line 1: more than one dot in number\n", true},
        {"1.2.3", LEXER_IP_ADDRESSES, 0, "file src, line 1: ip address should have three dots\n", true},
        {"\"abc", 0, 0, "file src, line 1: missing trailing quote\n", true},
        {"\"ab\\", 0, 0, "file src, line 1: unknown escape char\nfile src, line 1: missing trailing quote\n", true},
        {"x\n\"a\nb\"", 0, 1, "file src, line 2: newline inside string\n", true},
        {"\"ab\" \\ x", LEXER_NO_STRING_CONCAT | LEXER_BACKSLASH_CONCAT, 0,
         "file src, line 1: expecting string after '' terminated line\n", true},
        {"a @", 0, 1, "file src, line 1: unknown punctuation @\n", true},
        {"a @", LEXER_NO_ERRORS, 1, "", true},
        {"1.#INF", 0, 1, "file src, line 1: parsed 1.#INF\n", true},
        {"/* a /* b */ c", 0, 1, "file src, line 1: nested comment\n", false},
        {"/* a /* b */ c", LEXER_NO_WARNINGS, 1, "", false},
        {"/* never closed", 0, 0, "", false},
        {"a // last line", 0, 1, "", false},
    };
    for (const Case &c : cases) {
        const Lexed r = Lex(c.source, c.flags);
        EXPECT_EQ(r.tokens.size(), c.tokensBefore) << c.source;
        EXPECT_EQ(r.out, c.out) << c.source;
        EXPECT_EQ(r.hadError, c.error) << c.source;
    }
}

TEST(xoLexer, CommentsAndLines) {
    Lexed r = Lex("a/* x */b");
    EXPECT_EQ(Texts(r), (Strings{"a", "b"}));

    r = Lex("a /* x */\nb");
    ASSERT_EQ(r.tokens.size(), 2u);
    EXPECT_EQ(r.tokens[1].line, 2);
    EXPECT_EQ(r.tokens[1].linesCrossed, 1);

    // The star that opens the comment also counts for closing it, so the comment is over after
    // three characters and b is already a token.
    r = Lex("/*/ b */ c");
    EXPECT_EQ(Texts(r), (Strings{"b", "*", "/", "c"}));

    // The bytes 0xC8 and 0x01 separate names as white space does. The literal is split because b
    // and c are hexadecimal digits and would otherwise extend the escapes.
    r = Lex("a\xc8" "b\x01" "c");
    EXPECT_EQ(Texts(r), (Strings{"a", "b", "c"}));
}

TEST(xoLexer, NameFlags) {
    EXPECT_EQ(Texts(Lex("../maps/a.map", LEXER_PATH_NAMES)), (Strings{"../maps/a.map"}));
    const Lexed plain = Lex("../maps/a.map");
    EXPECT_EQ(Texts(plain), (Strings{".", ".", "/", "maps", "/", "a", ".", "map"}));
    EXPECT_EQ(Texts(Lex("c:\\x\\y.z", LEXER_PATH_NAMES)), (Strings{"c:\\x\\y.z"}));

    // Outside quotes each token is a name here, even digits. A name takes whatever character comes
    // first, so { starts one, but } and the dot cannot continue it: {x-y} and 3.5 are split there.
    const Lexed only = Lex("{x-y} \"s t\" 3.5", LEXER_ONLY_STRINGS);
    EXPECT_EQ(Texts(only), (Strings{"{x-y", "}", "s t", "3", ".5"}));
    EXPECT_EQ(only.tokens[0].type, TOKEN_NAME);
    EXPECT_EQ(only.tokens[2].type, TOKEN_STRING);
    EXPECT_EQ(only.tokens[3].type, TOKEN_NAME);
    EXPECT_EQ(only.tokens[4].type, TOKEN_NAME);
}

TEST(xoLexer, JoinedStringCountsLinesInTheLexer) {
    XoLogCapture log;
    const std::string source = "\"ab\"\n\"cd\" x";
    xoLexer lexer(source.c_str(), (int)source.size(), "src", 0);
    xoToken t;
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "abcd");
    EXPECT_EQ(t.linesCrossed, 0);
    EXPECT_EQ(lexer.NumLinesCrossed(), 1);
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    EXPECT_EQ(t.line, 2);
}

TEST(xoLexer, UnreadAndPositions) {
    XoLogCapture log;
    const std::string source = "one  two three";
    xoLexer lexer(source.c_str(), (int)source.size(), "src", 0);
    xoToken a, b, c;
    ASSERT_EQ(lexer.ReadToken(&a), 1);
    ASSERT_EQ(lexer.ReadToken(&b), 1);
    xoStr space;
    EXPECT_EQ(lexer.GetLastWhiteSpace(space), 2);
    EXPECT_STREQ(space.c_str(), "  ");
    EXPECT_EQ(lexer.GetLastWhiteSpaceStart(), 3);
    EXPECT_EQ(lexer.GetLastWhiteSpaceEnd(), 5);
    // CheckString compares at the current read position and skips no white space: after two, the
    // space before three is part of what has to match.
    EXPECT_EQ(lexer.CheckString(" three"), 1);
    EXPECT_EQ(lexer.CheckString(""), 1);
    EXPECT_EQ(lexer.CheckString("three"), 0);

    // There is room for one unread token. The second call prints a message and replaces the first,
    // so two comes back rather than one, and reading then goes on with three.
    lexer.UnreadToken(&a);
    lexer.UnreadToken(&b);
    EXPECT_EQ(log.Out(), "xoLexer::unreadToken, unread token twice\n");
    ASSERT_EQ(lexer.ReadToken(&c), 1);
    EXPECT_STREQ(c.c_str(), "two");
    ASSERT_EQ(lexer.ReadToken(&c), 1);
    EXPECT_STREQ(c.c_str(), "three");
    EXPECT_EQ(lexer.ReadToken(&c), 0);
    EXPECT_EQ(lexer.EndOfFile(), 1);

    lexer.Reset();
    ASSERT_EQ(lexer.ReadToken(&c), 1);
    EXPECT_STREQ(c.c_str(), "one");
    EXPECT_EQ(c.line, 1);
}

TEST(xoLexer, LoadingRules) {
    XoLogCapture log;
    xoLexer idle;
    xoToken t;
    EXPECT_EQ(idle.ReadToken(&t), 0);
    EXPECT_EQ(log.Out(), "xoLexer::ReadToken: no file loaded\n");
    log.Clear();

    const std::string first = "first", second = "second";
    xoLexer lexer;
    ASSERT_EQ(lexer.LoadMemory(first.c_str(), (int)first.size(), "a", 5), 1);
    // A refused load leaves the first script untouched, which the read of first below confirms;
    // FreeSource has to come before another load.
    EXPECT_EQ(lexer.LoadMemory(second.c_str(), (int)second.size(), "b"), 0);
    EXPECT_EQ(log.Out(), "xoLexer::LoadMemory: another script already loaded\n");
    log.Clear();
    // The loaded check comes before the file is opened, so the message is the same for a path that
    // does not exist.
    EXPECT_EQ(lexer.LoadFile("/nonexistent"), 0);
    EXPECT_EQ(log.Out(), "xoLexer::LoadFile: another script already loaded\n");
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "first");
    // The count starts from the line given to LoadMemory, not from 1.
    EXPECT_EQ(t.line, 5);

    lexer.FreeSource();
    EXPECT_EQ(lexer.IsLoaded(), 0);
    ASSERT_EQ(lexer.LoadMemory(second.c_str(), (int)second.size(), "b"), 1);
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "second");
}

TEST(xoLexer, LoadsFilesWhole) {
    XoLogCapture log;
    testkit::TempDir dir;
    const std::string path = dir.Write("script.txt", "alpha\n  beta");
    xoLexer lexer(path.c_str(), 0);
    ASSERT_EQ(lexer.IsLoaded(), 1);
    EXPECT_STREQ(lexer.GetFileName(), path.c_str());
    EXPECT_EQ(lexer.GetLength(), 12);
    xoToken t;
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "beta");
    EXPECT_EQ(t.line, 2);
    EXPECT_EQ(lexer.ReadToken(&t), 0);

    xoLexer missing(dir.File("none.txt").c_str(), 0);
    EXPECT_EQ(missing.IsLoaded(), 0);
    xoLexer folder(dir.Path().c_str(), 0);
    EXPECT_EQ(folder.IsLoaded(), 0);

    // An empty file counts as loaded and simply has no tokens, unlike the missing file and the
    // folder above. None of these cases may print anything, which the final log check covers.
    const std::string empty = dir.Write("empty.txt", "");
    xoLexer none(empty.c_str(), 0);
    ASSERT_EQ(none.IsLoaded(), 1);
    EXPECT_EQ(none.ReadToken(&t), 0);
    EXPECT_EQ(log.Out(), "");
}

TEST(xoLexer, PunctuationLookups) {
    xoLexer lexer;
    EXPECT_STREQ(lexer.GetPunctuationFromId(99), "unkown punctuation");
    EXPECT_STREQ(lexer.GetPunctuationFromId(46), "{");
    EXPECT_EQ(lexer.GetPunctuationId("+="), 14);
    // Ids start at 1, so 0 can stand for a text that is not in the set.
    EXPECT_EQ(lexer.GetPunctuationId("=>"), 0);
}

TEST(xoLexer, CustomPunctuationSets) {
    // Two rows of equal length and first character match in set order;
    // the longer row comes first whatever its place in the set.
    static const punctuation_s set[] = {{"=", 1}, {"=a", 2}, {"=b", 3}, {"=ab", 4}, {"=a", 5}, {nullptr, 0}};
    XoLogCapture log;
    const std::string source = "=a =ab =b = + x";
    xoLexer lexer(0);
    lexer.SetPunctuations(set);
    ASSERT_EQ(lexer.LoadMemory(source.c_str(), (int)source.size(), "custom"), 1);
    std::vector<int> ids;
    xoToken t;
    while (lexer.ReadToken(&t)) ids.push_back(t.subtype);
    // =ab gives 4 although =a stands earlier in the set, because length decides first. For =a,
    // rows 2 and 5 tie and the earlier one wins. The unknown + ends the reading, so x is never
    // reached.
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(log.Out(), "file custom, line 1: unknown punctuation +\n");
    // Looking up by id still finds row 5, while looking up its text gives 2, the first row with
    // that text.
    EXPECT_STREQ(lexer.GetPunctuationFromId(5), "=a");
    EXPECT_EQ(lexer.GetPunctuationId("=a"), 2);
    EXPECT_EQ(lexer.GetPunctuationId("+"), 0);

    // After FreeSource the tables of its own are gone; reading builds them again.
    lexer.FreeSource();
    const std::string again = "=ab";
    ASSERT_EQ(lexer.LoadMemory(again.c_str(), (int)again.size(), "custom"), 1);
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    EXPECT_EQ(t.subtype, 4);

    // Back to the default set.
    lexer.SetPunctuations(nullptr);
    lexer.Reset();
    EXPECT_EQ(lexer.ReadToken(&t), 1);
    // The default set has no =a or =ab, so the same source now starts with a single =.
    EXPECT_STREQ(t.c_str(), "=");
    EXPECT_EQ(t.subtype, 31);
}

TEST(xoLexer, BaseFolderIsCut) {
    const std::string longPath(400, 'p');
    xoLexer::SetBaseFolder(longPath.c_str());
    EXPECT_EQ(std::string(xoLexer::GetBaseFolder()), std::string(255, 'p'));
    // Without this the long path would stay set for each lexer used later in the process.
    xoLexer::SetBaseFolder("");
}

TEST(xoLexer, LongTokensAndTheirWhiteSpaceComeWhole) {
    // Each far past any fixed growth step; the text must survive every move.
    std::string name, quoted, space(200000, ' ');
    // The letters repeat every 26 characters, so a lost or shifted piece of the text shows up in
    // the comparison.
    for (int i = 0; i < 300000; i++) name += char('a' + i % 26);
    for (int i = 0; i < 200000; i++) quoted += char('A' + i % 26);
    const std::string text = name + space + "\"" + quoted + "\"\n" + std::string(100000, 'x') + " tail";
    xoLexer lexer(text.c_str(), (int)text.size(), "long", 0);
    xoToken token;
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(std::string(token.c_str()), name);
    EXPECT_EQ(token.Length(), (int)name.size());
    ASSERT_TRUE(lexer.ReadToken(&token));
    EXPECT_EQ(token.type, TOKEN_STRING);
    EXPECT_EQ(std::string(token.c_str()), quoted);
    xoStr white;
    // This is the white space before the string token, not what follows it.
    EXPECT_EQ(lexer.GetLastWhiteSpace(white), (int)space.size());
    EXPECT_EQ(std::string(white.c_str()), space);
    xoStr rest;
    lexer.ReadRestOfLine(rest);  // what the string's line has left
    // After the string the lexer has to look past the line break for another one to join. It finds
    // x and must return to just behind the closing quote, so the first call reads an empty rest
    // and uses up the line break, and the second reads the whole next line.
    EXPECT_EQ(std::string(rest.c_str()), "");
    rest.Clear();
    lexer.ReadRestOfLine(rest);
    EXPECT_EQ(std::string(rest.c_str()), std::string(100000, 'x') + " tail");
}
