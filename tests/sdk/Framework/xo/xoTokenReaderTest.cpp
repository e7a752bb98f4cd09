/*
 * Runs two text readers, xoLexer and xoParser, over short sources and checks the tokens, values
 * and logged messages that come back. The typed tests wrap each text in a new Source, which pairs
 * a reader with its own log capture, and hold both readers to the same expectations. Calls on one
 * Source depend on their order, because a read starts where the previous one stopped. The plain
 * tests at the end use one reader type each, for overloads, exact text and markers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "XoLogCapture.h"
#include "xo/xoParser.h"

using namespace vesk;

namespace {

// One source read by a lexer or a parser; the same cases run on both.
template <class Reader>
struct Source {
    // Members are built in this order: the reader's constructor takes a pointer into text, so text
    // has to come first, and the log capture already exists when the reader starts up.
    std::string text;
    XoLogCapture log;
    Reader reader;
    explicit Source(const std::string &t) : text(t), reader(text.c_str(), (int)text.size(), "src", 0) {}
    // Gives the next token as a string. The "<end>" marker makes a failed read visible in a
    // comparison, where an empty string could be mistaken for an empty token.
    std::string Next() {
        xoToken t;
        return reader.ReadToken(&t) ? std::string(t.c_str()) : std::string("<end>");
    }
};

template <class Reader>
class TokenReading : public ::testing::Test {};

using Readers = ::testing::Types<xoLexer, xoParser>;
TYPED_TEST_SUITE(TokenReading, Readers);

}  // namespace

// Pins the exact wording for a token that does not fit. Requested number flags are all required:
// "10" is decimal, yet DECIMAL | HEX fails and the message names only the hex part. Punctuation
// subtypes are ids, 44 for '(' and 46 for '{', while the 77 given with a string has no effect on
// the match.
TYPED_TEST(TokenReading, ExpectMessages) {
    struct Case {
        const char *text;
        int type, subtype;
        int result;
        const char *out;
    } cases[] = {
        {"1.5", TOKEN_NUMBER, NUMBER_INTEGER, 0, "file src, line 1: expected integer but found '1.5'\n"},
        {"10", TOKEN_NUMBER, NUMBER_HEX | NUMBER_INTEGER, 0, "file src, line 1: expected hex integer but found '10'\n"},
        {"10", TOKEN_NUMBER, NUMBER_DECIMAL | NUMBER_HEX, 0, "file src, line 1: expected hex but found '10'\n"},
        {"10", TOKEN_NUMBER, NUMBER_UNSIGNED | NUMBER_LONG | NUMBER_FLOAT, 0,
         "file src, line 1: expected unsigned long float but found '10'\n"},
        {"3", TOKEN_NAME, 0, 0, "file src, line 1: expected a name but found '3'\n"},
        {"3", 9, 0, 0, "file src, line 1: expected a unknown type but found '3'\n"},
        {"(", TOKEN_PUNCTUATION, 46, 0, "file src, line 1: expected '{' but found '('\n"},
        {"(", TOKEN_PUNCTUATION, 99, 0, "file src, line 1: expected 'unkown punctuation' but found '('\n"},
        {"(", TOKEN_PUNCTUATION, -1, 0, "file src, line 1: BUG: wrong punctuation subtype\n"},
        {"(", TOKEN_PUNCTUATION, 44, 1, ""},
        {"\"s\"", TOKEN_STRING, 77, 1, ""},
        {"", TOKEN_NAME, 0, 0, "file src, line 1: couldn't read expected token\n"},
    };
    for (const Case &c : cases) {
        // A new Source per case keeps messages of earlier cases out of the compared log.
        Source<TypeParam> s(c.text);
        xoToken t;
        EXPECT_EQ(s.reader.ExpectTokenType(c.type, c.subtype, &t), c.result) << c.text;
        EXPECT_EQ(s.log.Out(), c.out) << c.text;
    }
    Source<TypeParam> s("a b");
    EXPECT_EQ(s.reader.ExpectTokenString("a"), 1);
    // A failed expectation still consumes the token: 'b' is used up here, so the next call meets
    // the end of the text and logs the "couldn't find" form instead of "but found".
    EXPECT_EQ(s.reader.ExpectTokenString("c"), 0);
    EXPECT_EQ(s.reader.ExpectTokenString("d"), 0);
    EXPECT_EQ(s.log.Out(),
              "file src, line 1: expected 'c' but found 'b'\nfile src, line 1: couldn't find expected 'd'\n");
}

TYPED_TEST(TokenReading, CheckPeekAndSkip) {
    {
        Source<TypeParam> s("( ) x");
        xoToken t;
        EXPECT_EQ(s.reader.CheckTokenType(TOKEN_PUNCTUATION, 0, &t), 1);
        // The subtype works as a bit mask in this check. ')' has subtype 45, whose lowest bit is
        // set, so asking for 1 matches, and the 0 used around it asks for no bits at all.
        EXPECT_EQ(s.reader.CheckTokenType(TOKEN_PUNCTUATION, 1, &t), 1) << "45 is odd";
        // A failed check leaves the token unread, so x is still there for the calls below until
        // CheckTokenString("x") takes it.
        EXPECT_EQ(s.reader.CheckTokenType(TOKEN_PUNCTUATION, 0, &t), 0);
        EXPECT_EQ(s.reader.CheckTokenString("y"), 0);
        EXPECT_EQ(s.reader.PeekTokenString("x"), 1);
        EXPECT_EQ(s.reader.PeekTokenType(TOKEN_NAME, 0, &t), 1);
        EXPECT_EQ(s.reader.CheckTokenString("x"), 1);
        EXPECT_EQ(s.reader.PeekTokenString("x"), 0);
    }
    {
        Source<TypeParam> s("  a");
        xoToken t;
        ASSERT_EQ(s.reader.PeekTokenType(TOKEN_NAME, 0, &t), 1);
        xoToken again;
        ASSERT_EQ(s.reader.ReadToken(&again), 1);
        EXPECT_STREQ(again.c_str(), "a");
        EXPECT_EQ(again.whiteSpaceEnd - again.whiteSpaceStart, 2) << "the white space is read again";
    }
    {
        Source<TypeParam> s("{ a { b } c } d");
        // Nested braces are counted: the depth goes 1, 2, 1, 0. Stopping at the first '}' would
        // leave c as the next token.
        EXPECT_EQ(s.reader.SkipBracedSection(true), 1);
        EXPECT_EQ(s.Next(), "d");
    }
    {
        Source<TypeParam> s("x y");
        EXPECT_EQ(s.reader.SkipBracedSection(true), 1) << "no brace: one token";
        EXPECT_EQ(s.Next(), "y");
    }
    {
        Source<TypeParam> s("a b ; c");
        EXPECT_EQ(s.reader.SkipUntilString(";"), 1);
        EXPECT_EQ(s.Next(), "c");
        // The search consumes what it passes, including a match. Here it uses up c, finds no
        // further ';' and reports 0 at the end of the text.
        EXPECT_EQ(s.reader.SkipUntilString(";"), 0);
    }
    {
        Source<TypeParam> s("a b\nc");
        EXPECT_EQ(s.reader.SkipRestOfLine(), 1);
        EXPECT_EQ(s.Next(), "c");
        EXPECT_EQ(s.reader.SkipRestOfLine(), 0);
    }
    {
        Source<TypeParam> s("a b c\nd");
        xoStr out;
        // The line is rebuilt from tokens joined by single spaces, with none at the end, and d on
        // the next line stays unread.
        EXPECT_STREQ(s.reader.ParseRestOfLine(out), "a b c");
        EXPECT_EQ(s.Next(), "d");
    }
    {
        Source<TypeParam> s("a\nb");
        xoToken t;
        EXPECT_EQ(s.reader.ReadTokenOnLine(&t), 1);
        // b lies on the next line, so it is refused but not lost: the following Next() still
        // returns it. The last call gets 0 for a different reason, the end of the text.
        EXPECT_EQ(s.reader.ReadTokenOnLine(&t), 0);
        EXPECT_EQ(s.Next(), "b");
        EXPECT_EQ(s.reader.ReadTokenOnLine(&t), 0);
    }
}

// A minus sign is a token of its own, which is why "- 1.5" works with a space and takes another
// error path than "2.7". Both drop the fraction, giving -1 and 2. The lowest int is written as
// -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
TYPED_TEST(TokenReading, ParsingValues) {
    struct IntCase {
        const char *text;
        int value;
        const char *out;
    } ints[] = {
        {"-5", -5, ""},
        {"- 1.5", -1, "file src, line 1: expected integer but found '1.5'\n"},
        {"2.7", 2, "file src, line 1: expected integer value, found '2.7'\n"},
        {"name", 0, "file src, line 1: expected integer value, found 'name'\n"},
        {"0x7fffffff", 2147483647, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"", 0, "file src, line 1: couldn't read expected integer\n"},
    };
    for (const IntCase &c : ints) {
        Source<TypeParam> s(c.text);
        EXPECT_EQ(s.reader.ParseInt(), c.value) << c.text;
        EXPECT_EQ(s.log.Out(), c.out) << c.text;
    }
    {
        Source<TypeParam> s("0 0.5 3 x");
        EXPECT_FALSE(s.reader.ParseBool());
        // 0.5 counts as false because its integer value, 0, decides. The x makes a single call log
        // two messages, one about the token and one about the missing boolean.
        EXPECT_FALSE(s.reader.ParseBool());
        EXPECT_TRUE(s.reader.ParseBool());
        EXPECT_FALSE(s.reader.ParseBool());
        EXPECT_EQ(s.log.Out(), "file src, line 1: expected a number but found 'x'\n"
                               "file src, line 1: couldn't read expected boolean\n");
    }
    {
        Source<TypeParam> s("-2 1.5 - x");
        EXPECT_FLOAT_EQ(s.reader.ParseFloat(), -2.0f);
        EXPECT_FLOAT_EQ(s.reader.ParseFloat(), 1.5f);
        // The minus is read first, then x is consumed as the number that should follow, so the
        // result is a negated zero and the first message. The call after it finds nothing left and
        // logs the second one. Since -0 compares equal to 0, only signbit can tell them apart.
        const float minusZero = s.reader.ParseFloat();
        EXPECT_EQ(minusZero, 0.0f);
        EXPECT_TRUE(std::signbit(minusZero));
        EXPECT_EQ(s.reader.ParseFloat(), 0.0f);
        EXPECT_EQ(s.log.Out(), "file src, line 1: expected a number but found 'x'\n"
                               "file src, line 1: couldn't read expected floating point number\n");
    }
}

TYPED_TEST(TokenReading, Matrices) {
    {
        // Values are stored flat with the last dimension running fastest. The 2 x 1 x 2 matrix has
        // two blocks of one row with two values, so the 4 lands in c[3].
        Source<TypeParam> s("( 1 2 3 ) ( ( 1 0 ) ( 0 1 ) ) ( ( ( 1 2 ) ) ( ( 3 4 ) ) )");
        float v[3], m[4], c[4];
        EXPECT_EQ(s.reader.Parse1DMatrix(3, v), 1);
        EXPECT_EQ(v[2], 3.0f);
        EXPECT_EQ(s.reader.Parse2DMatrix(2, 2, m), 1);
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[1], 0.0f);
        EXPECT_EQ(m[3], 1.0f);
        EXPECT_EQ(s.reader.Parse3DMatrix(2, 1, 2, c), 1);
        EXPECT_EQ(c[3], 4.0f);
        EXPECT_EQ(s.log.Out(), "");
    }
    {
        Source<TypeParam> s("( 1 2 ) x");
        // The nines show which elements get written. The third value read consumes ')' and stores
        // 0, so the closing check then finds x and the call fails, with the earlier values left in
        // the array.
        float v[3] = {9, 9, 9};
        EXPECT_EQ(s.reader.Parse1DMatrix(3, v), 0);
        EXPECT_EQ(v[0], 1.0f);
        EXPECT_EQ(v[1], 2.0f);
        EXPECT_EQ(v[2], 0.0f);
        EXPECT_EQ(s.log.Out(), "file src, line 1: expected float value, found ')'\n"
                               "file src, line 1: expected ')' but found 'x'\n");
    }
}

TYPED_TEST(TokenReading, BracedSections) {
    {
        Source<TypeParam> s("{ a , \"s\" 'l' } x");
        xoStr out;
        // Each token is followed by a space except the opening brace. Double quotes are put back
        // around a string, but the single quotes of a literal are not.
        EXPECT_STREQ(s.reader.ParseBracedSection(out), "{a , \"s\" l } ");
        EXPECT_EQ(s.Next(), "x");
    }
    {
        Source<TypeParam> s("{ a\nb }");
        xoStr out;
        // A line break in the source comes out as "\r\n", placed before the first token of the new
        // line.
        EXPECT_STREQ(s.reader.ParseBracedSection(out), "{a \r\nb } ");
    }
    {
        Source<TypeParam> s("{ a");
        xoStr out;
        // At the end of the text the part collected so far is still returned, and the log tells
        // that the brace is missing.
        EXPECT_STREQ(s.reader.ParseBracedSection(out), "{a ");
        EXPECT_EQ(s.log.Out(), "file src, line 1: missing closing brace\n");
    }
    {
        Source<TypeParam> s("x");
        xoStr out;
        EXPECT_STREQ(s.reader.ParseBracedSection(out), "");
    }
}

TEST(xoLexerReading, FloatWithErrorFlag) {
    XoLogCapture log;
    const std::string text = "name 2";
    xoLexer lexer(text.c_str(), (int)text.size(), "src", 0);
    bool error = false;
    EXPECT_EQ(lexer.ParseFloat(&error), 0.0f);
    EXPECT_TRUE(error);
    EXPECT_FALSE(lexer.HadError()) << "a warning only";
    EXPECT_EQ(log.Out(), "file src, line 1: expected float value, found 'name'\n");
    // A successful read sets the flag back to false, so a caller can reuse one variable; running
    // out of text below sets it again.
    EXPECT_EQ(lexer.ParseFloat(&error), 2.0f);
    EXPECT_FALSE(error);
    EXPECT_EQ(lexer.ParseFloat(&error), 0.0f);
    EXPECT_TRUE(error);
}

TEST(xoLexerReading, ExactBracedSection) {
    XoLogCapture log;
    const std::string text = "{\n  a /* } */\n  {\n    b\n  }\n}\nafter";
    {
        xoLexer lexer(text.c_str(), (int)text.size(), "src", 0);
        xoStr out;
        // The brace inside the comment counts as well, so the section ends early.
        EXPECT_STREQ(lexer.ParseBracedSectionExact(out, -1), "{\n  a /* }");
    }
    const std::string plain = "{\n  a\n  {\n    b\n  }\n}\nafter";
    {
        xoLexer lexer(plain.c_str(), (int)plain.size(), "src", 0);
        xoStr out;
        // The 6 characters cut off are the line feed and "after". With -1 the section keeps its
        // original spacing.
        EXPECT_STREQ(lexer.ParseBracedSectionExact(out, -1), plain.substr(0, plain.size() - 6).c_str());
        xoToken t;
        ASSERT_EQ(lexer.ReadToken(&t), 1);
        EXPECT_STREQ(t.c_str(), "after");
    }
    {
        xoLexer lexer(plain.c_str(), (int)plain.size(), "src", 0);
        xoStr out;
        // With a tab count of 1 the source indentation is replaced: contents of the outer braces
        // get one tab, b gets two, and a closing brace stands one level further out than what it
        // closes.
        EXPECT_STREQ(lexer.ParseBracedSectionExact(out, 1), "{\n\ta\n\t{\n\t\tb\n\t}\n}");
    }
}

TEST(xoLexerReading, RestOfLine) {
    XoLogCapture log;
    const std::string text = "key  some\tvalue \x01 \nnext";
    xoLexer lexer(text.c_str(), (int)text.size(), "src", 0);
    xoToken t;
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    xoStr out;
    // Runs of white space and the control character shrink to one space between words and vanish
    // at the ends.
    EXPECT_STREQ(lexer.ReadRestOfLine(out), "some value");
    ASSERT_EQ(lexer.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "next");
    EXPECT_EQ(t.line, 2) << "the line feed is counted once";
}

TEST(xoParserReading, IndentedBracedSection) {
    XoLogCapture log;
    const std::string text = "{\na\n{\nb\n}\n}";
    xoParser parser(text.c_str(), (int)text.size(), "src", 0);
    xoStr out;
    // The 0 is the indent of the outer contents, so a gets no tab and b, one level deeper, gets
    // one. The inner '}' steps back before it is written.
    EXPECT_STREQ(parser.ParseBracedSection(out, 0), "{\r\na \r\n{ \r\n\tb \r\n} \r\n} ");
}

TEST(xoParserReading, MarkedText) {
    XoLogCapture log;
    const std::string text = "skip #define TWO 2\nfrom /* c */ TWO here next";
    xoParser parser(text.c_str(), (int)text.size(), "src", 0);
    xoToken t;
    ASSERT_EQ(parser.ReadToken(&t), 1);
    parser.SetMarker();
    // These three reads give from, 2 and here. The directive is carried out on the way without
    // yielding a token, and TWO arrives already replaced.
    ASSERT_EQ(parser.ReadToken(&t), 1);
    ASSERT_EQ(parser.ReadToken(&t), 1);
    ASSERT_EQ(parser.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "here");
    xoStr out;
    parser.GetStringFromMarker(out);
    // The marker stands at the first token read from the text after
    // SetMarker: the directive's "#".
    EXPECT_STREQ(out.c_str(), "#define TWO 2\nfrom /* c */ TWO here");
    xoStr clean;
    // The clean form is put together from tokens, so the directive and the comment are gone, TWO
    // is expanded and no spaces remain. Building it does not move the parser, which goes on with
    // next.
    parser.GetStringFromMarker(clean, true);
    EXPECT_STREQ(clean.c_str(), "from2here");
    ASSERT_EQ(parser.ReadToken(&t), 1);
    EXPECT_STREQ(t.c_str(), "next");
}
