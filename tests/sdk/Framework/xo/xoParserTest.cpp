/*
 * Runs short sources through xoParser and compares the tokens that come out and the messages it
 * logs. Parse does the round for the table tests: it starts the log capture, loads the text under
 * the name src, lets ReadAll collect tokens past failed reads, and returns tokens, messages and
 * failure count in one Parsed. Other tests hold a parser themselves, to see where a plain read
 * loop stops or to use its state between loads. Global defines belong to the class and not to one
 * parser, so they reach later parsers until they are removed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XoLogCapture.h"
#include "kit/TempDir.h"
#include "xo/xoParser.h"

using namespace vesk;

namespace {

using Strings = std::vector<std::string>;

struct Parsed {
    std::vector<xoToken> tokens;
    std::string out;
    int failures = 0;
};

// Reads the preprocessed stream to its end; a failed read is counted and
// reading goes on, as a caller that wants everything would.
void ReadAll(xoParser &parser, Parsed &r) {
    xoToken t;
    // Bounds the loop, so that a parser that fails without moving on cannot hang the test.
    for (int guard = 0; guard < 10000; guard++) {
        if (parser.ReadToken(&t)) {
            r.tokens.push_back(t);
            continue;
        }
        // ReadToken returns 0 both at the end and on an error. A raw token still waiting means it
        // was an error; the probe is put back so that the next round sees it.
        xoToken probe;
        if (!parser.ReadSourceToken(&probe)) break;
        parser.UnreadSourceToken(&probe);
        r.failures++;
    }
}

Parsed Parse(const std::string &source, int flags = 0) {
    // Declared before the parser, so that messages from construction and loading are caught too.
    XoLogCapture log;
    Parsed r;
    xoParser parser(flags);
    parser.LoadMemory(source.c_str(), (int)source.size(), "src");
    ReadAll(parser, r);
    r.out = log.Out();
    return r;
}

Strings Texts(const Parsed &r) {
    Strings texts;
    for (const xoToken &t : r.tokens) texts.push_back(t.c_str());
    return texts;
}

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

}  // namespace

// Each source goes through a parser of its own. An #elif is judged on its own value and #else
// turns the last one round, so 1, 0, else gives a and c, while 1, 1, else gives a and b. Negative
// results come back as two tokens: 3 - 10 reads as - and 7. Integers wrap at 32 bits, so
// 2147483647 + 1 gives - and 2147483648, and a shift by 40 pushes the bits out: 1 << 40 is 0 and
// -8 >> 40 is -1.
TEST(xoParser, PreprocessingCases) {
    struct Case {
        const char *name;
        const char *source;
        Strings texts;
        const char *out;  // a part of the printed messages, or "" for none at all
    } cases[] = {
        {"nested conditionals",
         "#define A\n#ifdef A\n #if 1 + 2 * 3 == 7\n  yes1\n #else\n  no1\n #endif\n#else\n no2\n#endif\n"
         "#ifndef A\n no3\n#elif 0\n no4\n#else\n yes2\n#endif\n",
         {"yes1", "yes2"}, ""},
        {"true if and true elif both stay", "#if 1\na\n#elif 1\nb\n#else\nc\n#endif\n", {"a", "b"}, ""},
        {"true if, false elif and else", "#if 1\na\n#elif 0\nb\n#else\nc\n#endif\n", {"a", "c"}, ""},
        {"skipped region ignores unknown directives", "#if 0\n#bogus\n#define X 1\nx\n#endif\nX", {"X"}, ""},
        {"defined with and without brackets",
         "#define D\n#if defined(D) && defined D && !defined E\nok\n#endif\n", {"ok"}, ""},
        {"parameters", "#define ADD(x, y) ((x)+(y))\nADD(1, 2)", {"(", "(", "1", ")", "+", "(", "2", ")", ")"}, ""},
        {"nested call is one argument", "#define ONE(x) [x]\nONE(f(a, b))", {"[", "f", "(", "a", ",", "b", ")", "]"},
         ""},
        {"space before bracket starts the body", "#define F (a)\nF", {"(", "a", ")"}, ""},
        {"empty parameter list", "#define E() e\nE()", {"e", "(", ")"}, ""},
        {"stringizing", "#define S(x) #x\nS(a + b)", {"a+b"}, ""},
        {"merging", "#define M(a, b) a##b\nM(tok, 1) M(1, 2)", {"tok1", "12"}, ""},
        {"three tokens merge", "#define M3(a, b, c) a##b##c\nM3(x, y, z)", {"xyz"}, ""},
        {"arguments expand first", "#define V 5\n#define ID(x) x\nID(V)", {"5"}, ""},
        {"parameter named like a define", "#define A 1\n#define F(A) A\nF(2)", {"2"}, ""},
        {"self reference stays", "#define X X + 1\nX", {"X", "+", "1"}, "recursive define (removed recursion)"},
        {"too few arguments", "#define T(a, b) a b\nT(1)", {"1"}, "too few define parameters"},
        {"too many arguments", "#define O(a) a\nO(1, 2, 3)", {"1"}, "too many define parameters"},
        {"redefinition", "#define R 1\n#define R 2\nR", {"2"}, "redefinition of 'R'"},
        {"undef", "#define U 1\n#undef U\nU", {"U"}, ""},
        {"eval", "#eval 3 - 10\n#eval 7 / 2", {"-", "7", "3"}, ""},
        {"evalfloat", "#evalfloat 1 / 2", {"0.50"}, ""},
        {"dollar directives", "a $evalint(2 * (3 + 1)) $evalfloat(-1.5) b", {"a", "8", "-", "1.50", "b"}, ""},
        {"dollar with another name", "$other x", {"$", "other", "x"}, ""},
        {"string run joins", "#define S2 \"cd\"\nx \"ab\" S2", {"x", "abcd"}, ""},
        {"backslash continues a directive", "#define L 1 + \\\n 2\n#eval L", {"3"}, ""},
        {"wrapping division", "#eval (-2147483647 - 1) / -1", {"-", "2147483648"}, ""},
        {"wrapping remainder", "#eval (-2147483647 - 1) % -1", {"0"}, ""},
        {"shifts", "#eval 1 << 40\n#eval -8 >> 40\n#eval -8 >> 1\n#eval -1 << 31\n#eval 2147483647 + 1",
         {"0", "-", "1", "-", "4", "-", "2147483648", "-", "2147483648"}, ""},
        {"conditionals in expressions", "#eval 1 ? 2 : 3\n#eval 0 ? 2 : 3\n#eval 1 ? 2", {"2", "3", "2"}, ""},
        {"pragma", "#pragma once\nx", {"x"}, "#pragma directive not supported"},
        {"warning directive", "#warning \"careful\"\nx", {"x"}, "#warning: careful"},
    };
    for (const Case &c : cases) {
        const Parsed r = Parse(c.source);
        EXPECT_EQ(Texts(r), c.texts) << c.name;
        // An empty out demands silence, so an unexpected warning fails the case too.
        if (*c.out) {
            EXPECT_TRUE(Has(r.out, c.out)) << c.name << ": " << r.out;
        } else {
            EXPECT_EQ(r.out, "") << c.name;
        }
        // Cases that print a message must not lose a read either: their messages are warnings, and
        // the token stream goes on.
        EXPECT_EQ(r.failures, 0) << c.name;
    }
}

// The messages are matched letter for letter, so rewording one in the parser fails here, while
// tokens and failure counts are not compared. An #if inside a skipped region is still evaluated,
// which is why nothere is reported below #if 0.
TEST(xoParser, FailuresAndTheirMessages) {
    struct Case {
        const char *source;
        const char *out;
    } cases[] = {
        {"x #", "found '#' without name"},
        {"#\nx", "found '#' at end of line"},
        {"# 5", "unknown precompiler directive '5'"},
        {"#bogus", "unknown precompiler directive 'bogus'"},
        {"#ifdef\nx", "#ifdef without name"},
        {"#ifndef 3", "expected name after #ifdef, found '3'"},
        {"#if 1\n#else\n#else\n#endif", "#else after #else"},
        {"#if 1\n#else\n#elif 1\n#endif", "misplaced #elif"},
        {"#endif", "misplaced #endif"},
        {"#else", "misplaced #else"},
        {"#if 0\n#if nothere\n#endif\n#endif", "can't Evaluate 'nothere', not defined"},
        {"#if 1 +", "trailing operator in #if/#elif"},
        {"#if (1", "too many ( in #if/#elif"},
        {"#if 1)", "too many ) in #if/#elsif"},
        {"#if 1 / 0", "divide by zero in #if/#elif\n"},
        {"#evalfloat 1 / 0.5", "divide by zero in #if/#elif\n"},
        {"#evalfloat 5 % 2", "illigal operator '%' on floating point operands\n"},
        {"#if 1 : 2", ": without ? in #if/#elif"},
        {"#if -(1)", "misplaced minus sign in #if/#elif"},
        {"#if defined", "defined() without name in #if/#elif"},
        {"#if 1 ++ 2", "++ or -- used in #if/#elif"},
        {"#if 1 ++", "++ or -- used in #if/#elif"},
        {"#if \"s\"", "can't Evaluate 's'"},
        {"#if", "no value after #if/#elif"},
        {"#include", "#include without file name"},
        {"#include <>", "#include without file name between < >"},
        {"#include \"surely/not/here.h\"", "file 'surely/not/here.h' not found"},
        {"#define", "#define without name"},
        {"#define 3", "expected name after #define, found '3'"},
        {"#define F(a", "define parameters not terminated"},
        {"#define F(a a", "define not terminated"},
        {"#define F(3)", "invalid define parameter"},
        {"#define F(a, a)", "two the same define parameters"},
        {"#define F(", "expected define parameter"},
        {"#define G a ##", "define with misplaced ##"},
        {"#undef", "undef without name"},
        {"#undef 4", "expected name but found '4'"},
        {"#line 5", "#line directive not supported"},
        {"#error \"stop\"", "#error: stop"},
        {"#error 5", "#error without string"},
        {"#warning", "#warning without string"},
        {"#define M(a, b) a##b\nM(0x1, 2)", "can't merge '0x1' with '2'"},
        {"#define P(a) a\nP x", "define 'P' missing parameters"},
        {"#define P(a) a\nP", "define 'P' missing parameters"},
        {"#define P(a) a\nP(1", "define 'P' incomplete"},
        {"#define A B\n#define B A\nA", "recursive define expansion of 'A'"},
        {"#define A x B\n#define B y A\nA", "recursive define expansion of 'A'"},
        {"#define F(a) G(a)\n#define G(a) F(a)\nF(1)", "recursive define expansion of 'F'"},
        {"x $", "found '$' without name"},
        {"$\nx", "found '$' at end of line"},
        {"$evalint", "no leading ( after $evalint/$evalfloat"},
        {"$evalint(", "nothing to Evaluate"},
        {"$evalint(nope)", "can't Evaluate 'nope', not defined"},
    };
    for (const Case &c : cases) {
        const Parsed r = Parse(c.source);
        EXPECT_TRUE(Has(r.out, std::string("file src, line ")) && Has(r.out, c.out)) << c.source << " -> " << r.out;
    }
}

// The loop stops at the first failed read, unlike ReadAll, so the count shows where the cycle is
// caught: A gives x, B gives y, and the second A is refused.
TEST(xoParser, DefineCycleEndsTheStream) {
    XoLogCapture log;
    const std::string source = "#define A x B\n#define B y A\nA";
    xoParser parser(source.c_str(), (int)source.size(), "src", 0);
    xoToken t;
    int count = 0;
    while (parser.ReadToken(&t)) count++;
    EXPECT_EQ(count, 2) << "x, then y; the name A inside B's expansion fails";
    EXPECT_TRUE(Has(log.Out(), "recursive define expansion of 'A'")) << log.Out();
}

TEST(xoParser, RunawayExpansionStops) {
    XoLogCapture log;
    std::string source;
    // Sixteen defines, A to P, each double the next name. A would become 2^16 = 65536 Q tokens,
    // with 2 + 4 + ... + 65536 = 131070 tokens made on the way, so reading has to stop part way
    // through.
    for (char c = 'A'; c < 'Q'; c++) source += std::string("#define ") + c + " " + char(c + 1) + " " + char(c + 1) + "\n";
    source += "A";
    xoParser parser(source.c_str(), (int)source.size(), "src", 0);
    xoToken t;
    int count = 0;
    while (parser.ReadToken(&t)) count++;
    EXPECT_GT(count, 10000);
    EXPECT_LT(count, 65536) << "two to the sixteenth Q tokens would be due";
    EXPECT_TRUE(Has(log.Out(), "expands to more than 65536 tokens")) << log.Out();
}

TEST(xoParser, ManyLargeExpansionsStopOverTheWholeSource) {
    // Each use of A stays under the limit for one token read; a thousand uses
    // would make 32 million tokens.
    XoLogCapture log;
    std::string source;
    // Fourteen defines make 2 + 4 + ... + 16384 = 32766 tokens per use of A. Thirty-two uses make
    // 1048512, just under the limit of 1048576, and read as 32 * 16384 = 2^19 tokens, which the
    // bounds below enclose.
    for (char c = 'A'; c < 'O'; c++) source += std::string("#define ") + c + " " + char(c + 1) + " " + char(c + 1) + "\n";
    for (int i = 0; i < 1000; i++) source += "A ";
    xoParser parser(source.c_str(), (int)source.size(), "src", 0);
    xoToken t;
    int count = 0;
    while (parser.ReadToken(&t)) count++;
    // Each use of A makes 2^15 tokens on the way (B B, then C C C C, ...) and
    // reads as 2^14; reading stops once the source has made 2^20.
    EXPECT_GE(count, (1 << 19) - (1 << 14));
    EXPECT_LE(count, (1 << 19) + 1000) << "reading stops at the limit";
    EXPECT_TRUE(Has(log.Out(), "defines in this source expand to more than 1048576 tokens")) << log.Out().substr(0, 300);
}

TEST(xoParser, SixtyFiveValuesAreTooMany) {
    std::string sum = "#if 1";
    // The leading 1 and 64 additions are 65 values, one more than an expression may hold. The
    // second source has exactly 64 values and sums to 64.
    for (int i = 0; i < 64; i++) sum += " + 1";
    EXPECT_TRUE(Has(Parse(sum).out, "out of value space\n"));
    std::string fine = "#eval 1";
    for (int i = 0; i < 63; i++) fine += " + 1";
    EXPECT_EQ(Texts(Parse(fine)), (Strings{"64"}));
}

TEST(xoParser, EvaluatedNumbersCarryTheirForm) {
    const Parsed r = Parse("#eval 6\n$evalint(7)\n#evalfloat 0.5\n$evalfloat(1.25)");
    ASSERT_EQ(r.tokens.size(), 4u);
    EXPECT_EQ(r.tokens[0].subtype, 0x23);
    // The dollar form carries 0x10000 on top of the subtype of the # form, as 0x23 and 0x10023
    // show. Code that compares whole subtypes has to allow for it.
    EXPECT_EQ(r.tokens[1].subtype, 0x10023);
    EXPECT_EQ(r.tokens[1].integerValue, 7u);
    EXPECT_EQ(r.tokens[2].subtype, 0xa2);
    EXPECT_EQ(r.tokens[3].subtype, 0x100a2);
    EXPECT_DOUBLE_EQ(r.tokens[3].floatValue, 1.25);
    // The integer value drops the fraction: 1.25 gives 1.
    EXPECT_EQ(r.tokens[3].integerValue, 1u);
    for (const xoToken &t : r.tokens) {
        EXPECT_EQ(t.type, TOKEN_NUMBER);
        EXPECT_EQ(t.whiteSpaceStart, nullptr);
    }
}

TEST(xoParser, ExpressionValues) {
    // One call fills two results: 7 / 2 is 3 as an integer and 3.5 in floating point, and 1.1
    // comes back with float precision. Bitwise operators bind as in C: 6 & 3 is 2, 8 ^ 1 is 9, and
    // 2 | 9 is 11.
    struct Case {
        const char *expression;
        int integer;
        double value;
    } cases[] = {
        {"1 + 2 * 3", 7, 7.0},     {"(1 + 2) * 3", 9, 9.0},  {"2 - 3 - 4", -5, -5.0}, {"7 / 2", 3, 3.5},
        {"-3 + 5", 2, 2.0},        {"3 - -2", 5, 5.0},       {"1.1", 1, (double)1.1f}, {"!0 + ~0", 0, 1.0},
        {"1 < 2 && 2 >= 2", 1, 1}, {"0 || 3 != 3", 0, 0.0}, {"6 & 3 | 8 ^ 1", 11, 0.0},
    };
    for (const Case &c : cases) {
        XoLogCapture log;
        const std::string source = std::string(c.expression) + "\n";
        xoParser parser(source.c_str(), (int)source.size(), "expr", 0);
        // No case in the table expects -99, so a result that was not written shows up.
        int i = -99;
        double f = -99;
        EXPECT_EQ(parser.Evaluate(&i, &f, 1), 1) << c.expression << log.Out();
        EXPECT_EQ(i, c.integer) << c.expression;
        // A value of 0.0 in the table means that the floating result is not compared.
        if (c.value != 0.0) {
            EXPECT_DOUBLE_EQ(f, c.value) << c.expression;
        }
    }
}

// Conditionals must balance within one file: a.h leaves an #if open and b.h closes one it did not
// open, and both get a message instead of pairing up. Defines do cross over, so FROM_A reads as 7
// after the include.
TEST(xoParser, IncludesFromAMemorySource) {
    testkit::TempDir dir;
    dir.Write("inc/a.h", "#define FROM_A 7\nin_a\n#if 1\nstill_a\n");
    dir.Write("inc/b.h", "in_b\n#endif\n");
    dir.Write("self.h", "#include \"./self.h\"\nx\n");
    const std::string base = dir.Path() + "/inc/";
    XoLogCapture log;
    const std::string source = "#include \"a.h\" after\nFROM_A\n#include <b.h>\nend\n";
    xoParser parser(source.c_str(), (int)source.size(), "src", 0);
    parser.SetIncludePath(base.c_str());
    Parsed r;
    ReadAll(parser, r);
    EXPECT_EQ(Texts(r), (Strings{"in_a", "still_a", "after", "7", "in_b", "end"}));
    ASSERT_EQ(r.tokens.size(), 6u);
    EXPECT_EQ(r.tokens[2].linesCrossed, 1) << "the first token after an included file stands on a new line";
    // Two messages are logged but one read fails, and the tokens around both places still arrive.
    EXPECT_EQ(r.failures, 1);
    EXPECT_TRUE(Has(log.Out(), "/inc/a.h, line 5: missing #endif")) << log.Out();
    EXPECT_TRUE(Has(log.Out(), "/inc/b.h, line 2: misplaced #endif")) << log.Out();
    xoToken t;

    // An include path that keeps naming itself anew stops at a bounded depth.
    log.Clear();
    const std::string deep = "#include \"" + dir.File("self.h") + "\"\n";
    xoParser chain(deep.c_str(), (int)deep.size(), "deep", 0);
    // When ReadToken fails, ReadSourceToken takes one raw token, so the loop walks on through the
    // nested files. Each level of self.h adds one x, and a depth held at 64 keeps the count within
    // 70.
    int read = 0;
    while (chain.ReadToken(&t) || chain.ReadSourceToken(&t)) read++;
    EXPECT_TRUE(Has(log.Out(), "includes nested more than 64 deep")) << log.Out();
    EXPECT_LE(read, 70);

    // The same file twice on the stack is refused.
    log.Clear();
    dir.Write("loop.h", "#include \"loop.h\"\nl\n");
    const std::string loop = "#include \"" + dir.File("loop.h") + "\"\n";
    xoParser looped(loop.c_str(), (int)loop.size(), "loop", 0);
    // The loop below would end at a failed read, so getting the l shows that the refused include
    // is reported and reading goes on past it.
    Strings got;
    while (looped.ReadToken(&t)) got.push_back(t.c_str());
    EXPECT_EQ(got, (Strings{"l"}));
    EXPECT_TRUE(Has(log.Out(), "recursively included")) << log.Out();
}

// Both directories hold an x.h. The one beside the including file must be taken even though an
// include path is set.
TEST(xoParser, IncludeNextToTheFileWins) {
    testkit::TempDir dir;
    dir.Write("main/x.h", "near\n");
    dir.Write("lib/x.h", "far\n");
    const std::string main = dir.Write("main/main.txt", "#include \"x.h\"\n");
    XoLogCapture log;
    xoParser parser(main.c_str(), 0);
    const std::string lib = dir.Path() + "/lib";
    parser.SetIncludePath(lib.c_str());
    xoToken t;
    ASSERT_EQ(parser.ReadToken(&t), 1) << log.Out();
    EXPECT_STREQ(t.c_str(), "near");
}

TEST(xoParser, SourcesAndPushedTokens) {
    XoLogCapture log;
    // The backslash joins the first two lines, so ReadLine carries on to b and stops at the real
    // line end. The refused read leaves c in the source for the reads further down.
    const std::string source = "a \\\nb\nc";
    xoParser parser(source.c_str(), (int)source.size(), "src", 0);
    // A loaded parser refuses a second source and keeps reading the first. FreeSource has to come
    // before another load.
    EXPECT_EQ(parser.LoadMemory(source.c_str(), (int)source.size(), "again"), 0);
    EXPECT_EQ(log.Out(), "xoParser::loadMemory: another source already loaded\n");

    xoToken t, u;
    ASSERT_EQ(parser.ReadLine(&t), 1);
    EXPECT_STREQ(t.c_str(), "a");
    ASSERT_EQ(parser.ReadLine(&t), 1);
    EXPECT_STREQ(t.c_str(), "b");
    EXPECT_EQ(parser.ReadLine(&t), 0) << "c is on the next line";

    u = "one";
    // Pushed tokens come out last in, first out, ahead of the source text. The parser must hold a
    // copy, since u is reused right away.
    parser.UnreadSourceToken(&u);
    u = "two";
    parser.UnreadSourceToken(&u);
    ASSERT_EQ(parser.ReadSourceToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "two");
    ASSERT_EQ(parser.ReadSourceToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "one");
    ASSERT_EQ(parser.ReadSourceToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "c");
    EXPECT_EQ(parser.ReadSourceToken(&t), 0);

    parser.SetIncludePath("base");
    parser.FreeSource();
    log.Clear();
    EXPECT_EQ(parser.ReadSourceToken(&t), 0);
    EXPECT_EQ(log.Out(), "xoParser::ReadSourceToken: not loaded\n");
}

// Global defines may hold the same name twice, and a parser finds the older one first: G reads as
// 1, #undef uncovers 2, and a second #undef leaves the plain name.
TEST(xoParser, DefineStoreAndGlobals) {
    XoLogCapture log;
    ASSERT_EQ(xoParser::AddGlobalDefine("G 1"), 1);
    ASSERT_EQ(xoParser::AddGlobalDefine("G 2"), 1);
    EXPECT_EQ(xoParser::AddGlobalDefine(""), 0);
    const std::string source = "G\n#undef G\nG\n#undef G\nG";
    {
        const Parsed r = Parse(source);
        // Copies go to the bucket head in list order, so the oldest is found.
        EXPECT_EQ(Texts(r), (Strings{"1", "2", "G"}));
    }
    // Takes out one define per call, here the newer one, so that G still reads as 1.
    EXPECT_EQ(xoParser::RemoveGlobalDefine("G"), 1);
    EXPECT_EQ(Texts(Parse("G")), (Strings{"1"}));
    // Globals outlive the parsers, so leaving G behind would change what later tests in the same
    // process read.
    xoParser::RemoveAllGlobalDefines();
    EXPECT_EQ(xoParser::RemoveGlobalDefine("G"), 0);
    EXPECT_EQ(Texts(Parse("G")), (Strings{"G"}));

    // AddDefine puts the new define in front; #undef uncovers the older one.
    const std::string more = "K\n#undef K\nK";
    xoParser parser(more.c_str(), (int)more.size(), "src", 0);
    ASSERT_EQ(parser.AddDefine("K old"), 1);
    ASSERT_EQ(parser.AddDefine("K new"), 1);
    xoToken t;
    Strings texts;
    while (parser.ReadToken(&t)) texts.push_back(t.c_str());
    EXPECT_EQ(texts, (Strings{"new", "old"}));

    xoParser empty;
    // With no source loaded AddDefine refuses, and there is no define to copy.
    EXPECT_EQ(empty.AddDefine("Z 1"), 0);
    EXPECT_EQ(empty.CopyFirstDefine(), nullptr);

    // FreeSource(true) keeps the defines for the next load.
    const std::string first = "#define KEEP 9\n", second = "KEEP";
    xoParser keeper(first.c_str(), (int)first.size(), "one", 0);
    // Directives are carried out while tokens are read, so this empty loop is what stores KEEP.
    while (keeper.ReadToken(&t)) {
    }
    define_s *copy = keeper.CopyFirstDefine();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "KEEP");
    // The caller owns the copy and must free it. The define in the parser is separate and still
    // expands to 9 below.
    xoParser::FreeDefine(copy);
    keeper.FreeSource(true);
    ASSERT_EQ(keeper.LoadMemory(second.c_str(), (int)second.size(), "two"), 1);
    ASSERT_EQ(keeper.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "9");
}

TEST(xoParser, BuiltinDefines) {
    XoLogCapture log;
    const std::string source = "a\n__LINE__ __FILE__ __DATE__ , __TIME__ __STDC__ end\n#define __LINE__ 3\n";
    xoParser parser(source.c_str(), (int)source.size(), "file.txt", 0);
    parser.AddBuiltinDefines();
    xoToken t;
    std::vector<xoToken> got;
    while (parser.ReadToken(&t)) got.push_back(t);
    // Seven tokens: a, the line number, the file name, the date, a comma, the time and end.
    // __STDC__ adds a message but no token, and the #define of a builtin on the last line is
    // refused.
    ASSERT_EQ(got.size(), 7u) << log.Out();
    EXPECT_STREQ(got[1].c_str(), "2");
    EXPECT_EQ(got[1].type, TOKEN_NUMBER);
    EXPECT_EQ(got[1].subtype, 0x10003);
    EXPECT_EQ(got[1].integerValue, 2u);
    EXPECT_STREQ(got[2].c_str(), "file.txt");
    EXPECT_EQ(got[2].type, TOKEN_NAME);
    // The quotes are part of the text: 11 characters of date plus 2 make 13, and 8 characters of
    // time plus 2 make 10.
    EXPECT_EQ(got[3].Length(), 13);
    EXPECT_EQ(got[3].type, TOKEN_STRING);
    EXPECT_EQ(got[3][0], '"');
    EXPECT_EQ(got[5].Length(), 10);
    EXPECT_STREQ(got[6].c_str(), "end");
    EXPECT_TRUE(Has(log.Out(), "__STDC__ not supported\n"));
    EXPECT_TRUE(Has(log.Out(), "can't redefine '__LINE__'"));
}

TEST(xoParser, PunctuationLookups) {
    // The null entry ends the table. SetPunctuations replaces the default set as a whole, so the
    // bracket is unknown afterwards and its id comes back as 0.
    static const punctuation_s set[] = {{"+", 7}, {nullptr, 0}};
    xoParser parser;
    EXPECT_STREQ(parser.GetPunctuationFromId(44), "(");
    EXPECT_EQ(parser.GetPunctuationId("+="), 14);
    parser.SetPunctuations(set);
    EXPECT_STREQ(parser.GetPunctuationFromId(44), "unkown punctuation");
    EXPECT_EQ(parser.GetPunctuationId("("), 0);
    EXPECT_EQ(parser.GetPunctuationId("+"), 7);
    EXPECT_EQ(PC_OperatorPriority(26), 15);
    EXPECT_EQ(PC_OperatorPriority(44), 0);
}

// Arguments opened inside arguments must stop at 64 levels, whether they stand in the source or
// come from defines. G opens 8 brackets, H 64, I 512 and J 4096, so a few short lines are enough
// to pass the bound. The text expected for that case ends before the name, so it does not matter
// which define is met at the limit.
TEST(xoParser, DefinesNestedTooDeepInArgumentsEndWithAnError) {
    std::string deep = "#define F(x) x\n";
    for (int i = 0; i < 100000; i++) deep += "F(";
    struct Case {
        const char *what;
        std::string source;
        const char *where;  // and the define met
    };
    const Case cases[] = {
        {"a define tree of nested arguments",
         "#define F(x) x\n#define G F(F(F(F(F(F(F(F(\n#define H G G G G G G G G\n#define I H H H H H H H H\n"
         "#define J I I I I I I I I\nJ J",
         "file src, line 6: define '"},
        {"a hundred thousand open arguments", deep, "file src, line 2: define 'F' nested"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed r = Parse(c.source);
        EXPECT_TRUE(Has(r.out, c.where)) << r.out.substr(0, 300);
        EXPECT_TRUE(Has(r.out, "' nested more than 64 deep in define arguments")) << r.out.substr(0, 300);
        EXPECT_GT(r.failures, 0);
    }
    // Nesting within the bound expands as before.
    std::string fine = "#define F(x) x\n";
    // Sixty levels stay under the bound of 64, and the argument 1 passes through them unchanged.
    for (int i = 0; i < 60; i++) fine += "F(";
    fine += "1";
    for (int i = 0; i < 60; i++) fine += ")";
    EXPECT_EQ(Texts(Parse(fine)), (Strings{"1"}));
}
