/*
 * Checks the string class from its storage up: growth, copying and self-assignment, then cutting,
 * path handling, comparison, wildcard filters, number formatting and the bounded C-string helpers.
 * Many tests walk a table of inputs and expected texts, and print the input when a row fails.
 * Helpers that report problems on standard output run between capture calls, so the tests can
 * check or swallow the message. Several cases pin down exact buffer limits, where the text must be
 * cut and still end with a terminator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xo/xoStr.h"

using vesk::xoStr;

namespace {

// Reads the storage fields that the class keeps to itself.
struct Probe : xoStr {
    using xoStr::xoStr;
    int Cap() const { return capacity; }
    // Short text lives inside the object itself; once it has moved to the heap, the pointer no
    // longer equals the inline buffer.
    bool IsInline() const { return text == inlineBuffer; }
};

// Builds the copy from pointer and stored length, so a length that disagrees with the characters
// makes the comparison fail.
std::string Str(const xoStr &s) { return std::string(s.c_str(), s.Length()); }

}  // namespace

TEST(xoStr, GrowsInSteps_AndLeavesTheInlineBufferAtTwentyCharacters) {
    Probe s;
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Cap(), 20);
    EXPECT_TRUE(s.IsInline());
    std::vector<int> caps;
    std::string expect;
    for (int i = 0; i < 70; i++) {
        s += char('a' + i % 26);
        expect += char('a' + i % 26);
        // Records a capacity only when it changes, which leaves the list of growth steps.
        if (caps.empty() || caps.back() != s.Cap()) caps.push_back(s.Cap());
        if (i == 18) {
            EXPECT_TRUE(s.IsInline());  // 19 characters
        }
        // Twenty characters need 21 bytes with the terminator, one more than the inline 20, so
        // this append moves the text to the heap.
        if (i == 19) {
            EXPECT_FALSE(s.IsInline());  // 20 characters
        }
    }
    // Past the inline buffer, capacity goes in steps of 32. Seventy characters and a terminator
    // need 71 bytes, which rounds up to 96.
    EXPECT_EQ(caps, (std::vector<int>{20, 32, 64, 96}));
    EXPECT_EQ(Str(s), expect);
    s.Clear();
    EXPECT_EQ(s.Cap(), 96);  // never shrinks
    EXPECT_STREQ(s.c_str(), "");
}

TEST(xoStr, CopiesAreIndependent_AndSelfAppendAndTailAssignmentWork) {
    xoStr a("a fairly long text that needs the heap");
    xoStr b(a);
    b[0] = 'A';
    EXPECT_EQ(a[0], 'a');
    a = a;
    EXPECT_EQ(Str(a), "a fairly long text that needs the heap");
    xoStr c("abc");
    for (int i = 0; i < 5; i++) c += c;  // source is released by the growth
    // Three characters doubled five times make 3 * 32 = 96. A growth that freed the old text
    // before copying it would spoil the result.
    EXPECT_EQ(c.Length(), 96);
    std::string abc32;
    for (int i = 0; i < 32; i++) abc32 += "abc";
    EXPECT_EQ(Str(c), abc32);
    xoStr d("hello world");
    // The source lies inside the buffer being written, so the copy has to cope with overlapping
    // ranges.
    d = d.c_str() + 6;  // a tail of its own text
    EXPECT_EQ(Str(d), "world");
    // Assigning null empties the string.
    d = static_cast<const char *>(nullptr);
    EXPECT_EQ(d.Length(), 0);
    EXPECT_EQ(Str(xoStr("ab") + "cd" + xoStr("ef") + 'g'), "abcdefg");
}

TEST(xoStr, MidLeftRightLastAndTruncate) {
    xoStr s("abcdef");
    EXPECT_EQ(Str(s.Mid(2, 3)), "cde");
    // A count past the end is cut to what is there, and a start equal to the length gives an empty
    // string.
    EXPECT_EQ(Str(s.Mid(4, 100)), "ef");
    EXPECT_EQ(Str(s.Mid(6, 1)), "");
    EXPECT_EQ(Str(s.Mid(1, 0)), "");
    EXPECT_EQ(Str(s.Left(2)), "ab");
    EXPECT_EQ(Str(s.Right(2)), "ef");
    EXPECT_EQ(Str(s.Right(10)), "abcdef");
    EXPECT_EQ(s.Last('c'), 2);
    EXPECT_EQ(s.Last('z'), -1);
    // Truncate can shorten but not lengthen, so 10 on a six-character string changes nothing.
    s.Truncate(10);
    EXPECT_EQ(Str(s), "abcdef");
    s.Truncate(3);
    EXPECT_EQ(Str(s), "abc");
}

TEST(xoStr, FileNameHash) {
    EXPECT_EQ(xoStr("a.txt").FileNameHash(), 279);
    EXPECT_EQ(xoStr("maps/level1.map").FileNameHash(), 759);
    // Upper case and backslashes hash like lower case and slashes, so two spellings of one file
    // name land on the same value.
    EXPECT_EQ(xoStr("MAPS\\level1.map").FileNameHash(), 759);
    EXPECT_EQ(xoStr("").FileNameHash(), 0);
}

TEST(xoStr, StripOperations) {
    xoStr s("xxabcxx");
    s.StripLeading('x');
    EXPECT_EQ(Str(s), "abcxx");
    s.StripTrailing('x');
    EXPECT_EQ(Str(s), "abc");
    s = "ababcab";
    // Repeats until the prefix no longer matches: both leading pairs go, and the final "ab" stays
    // because c stands before it.
    s.StripLeading("ab");
    EXPECT_EQ(Str(s), "cab");
    s.StripTrailing("ab");
    EXPECT_EQ(Str(s), "c");
    s = "abab";
    EXPECT_TRUE(s.StripLeadingOnce("ab"));
    EXPECT_EQ(Str(s), "ab");
    // An empty prefix counts as not found. The repeating versions below would otherwise never run
    // out of matches.
    EXPECT_FALSE(s.StripLeadingOnce(""));
    EXPECT_FALSE(s.StripTrailingOnce("x"));
    EXPECT_TRUE(s.StripTrailingOnce("b"));
    EXPECT_EQ(Str(s), "a");
    s = "ab";
    s.StripLeading("");  // must end
    s.StripTrailing("");
    EXPECT_EQ(Str(s), "ab");
    s = "text \t\r\n";
    EXPECT_EQ(Str(s.StripTrailingWhitespace()), "text");

    struct Case {
        const char *in, *out;
    } quotes[] = {{"\"q\"", "q"}, {"\"open", "open"}, {"plain\"", "plain\""}, {"\"", ""}, {"", ""}};
    // The opening quote decides: "open loses its quote although nothing closes it, while plain"
    // keeps its trailing one.
    for (auto &c : quotes) {
        xoStr q(c.in);
        EXPECT_EQ(Str(q.StripQuotes()), c.out) << c.in;
    }
}

TEST(xoStr, PathOperations) {
    // The extracted path keeps its final separator and the stripped one drops it: "a/b/" against
    // "a/b". For "f.tar.gz" the base ends at the first dot and the extension starts after the
    // last, giving "f" and "gz".
    struct Case {
        const char *in;
        std::string path, name, base, ext, stripPath, stripFilename;
    } cases[] = {
        {"a/b/c.txt", "a/b/", "c.txt", "c", "txt", "c.txt", "a/b"},
        {"dir/", "dir/", "dir/", "dir/", "", "", "dir"},
        {"a/b/", "a/b/", "b/", "b/", "", "", "a/b"},
        {"a.b/c", "a.b/", "c", "c", "b/c", "c", "a.b"},
        {"plain", "", "plain", "plain", "", "plain", ""},
        {"x", "", "x", "x", "", "x", ""},
        {"/x", "/", "x", "x", "", "x", ""},
        {"d\\f.tar.gz", "d\\", "f.tar.gz", "f", "gz", "f.tar.gz", "d"},
        {"", "", "", "", "", "", ""},
    };
    for (auto &c : cases) {
        // The same out string takes the four results in turn, so an extraction that finds nothing
        // must still clear what the previous one left.
        xoStr s(c.in), out;
        s.ExtractFilePath(out);
        EXPECT_EQ(Str(out), c.path) << c.in;
        s.ExtractFileName(out);
        EXPECT_EQ(Str(out), c.name) << c.in;
        s.ExtractFileBase(out);
        EXPECT_EQ(Str(out), c.base) << c.in;
        s.ExtractFileExtension(out);
        EXPECT_EQ(Str(out), c.ext) << c.in;
        EXPECT_EQ(Str(xoStr(c.in).StripPath()), c.stripPath) << c.in;
        EXPECT_EQ(Str(xoStr(c.in).StripFilename()), c.stripFilename) << c.in;
    }

    xoStr s("file");
    // The base goes in front exactly as given, with no separator added. A text that already starts
    // with a slash is left alone, as the next case shows.
    EXPECT_EQ(Str(s.DefaultPath("base")), "basefile");
    s = "/file";
    EXPECT_EQ(Str(s.DefaultPath("base")), "/file");
    s = "a";
    s.AppendPath("\\x\\y");
    // A slash is added after "a" and the appended backslashes are turned around, hence the double
    // slash. When the text already ends with a slash, as in the next case, the leading one of the
    // addition is dropped instead.
    EXPECT_EQ(Str(s), "a//x/y");
    s = "a/";
    s.AppendPath("/b");
    EXPECT_EQ(Str(s), "a/b");
    s = "";
    s.AppendPath("c");
    EXPECT_EQ(Str(s), "c");
    s.AppendPath(nullptr);
    s.AppendPath("");
    EXPECT_EQ(Str(s), "c");

    s = "a.b/c.d";
    // This cut is at the last dot, while StripAbsoluteFileExtension cuts at the first one, even
    // inside a directory name: "a.b/c.d" becomes "a".
    EXPECT_EQ(Str(s.StripFileExtension()), "a.b/c");
    s = "a.b/c.d";
    EXPECT_EQ(Str(s.StripAbsoluteFileExtension()), "a");
    s = "name.old";
    EXPECT_EQ(Str(s.SetFileExtension("new")), "name.new");
    // The dot is added only when the argument does not bring its own, so "new" and ".lua" both end
    // up with a single dot.
    EXPECT_EQ(Str(s.SetFileExtension(".lua")), "name.lua");
    s = "name";
    EXPECT_EQ(Str(s.DefaultFileExtension("map")), "name.map");
    // A name that already has an extension keeps it.
    EXPECT_EQ(Str(s.DefaultFileExtension(".x")), "name.map");
    s = "a\\b\\c";
    EXPECT_EQ(Str(s.BackSlashesToSlashes()), "a/b/c");
}

TEST(xoStr, Replace) {
    xoStr s("aaa.b.aa");
    // Matching runs left to right without overlap: the first two of "aaa" become x and the third
    // stays.
    s.Replace("aa", "x");
    EXPECT_EQ(Str(s), "xa.b.x");
    s.Replace("", "y");  // must end and change nothing
    EXPECT_EQ(Str(s), "xa.b.x");
    // Inserted text is not searched again. The replacement contains the dot being replaced, so
    // rescanning it would never end.
    s.Replace(".", "...");
    EXPECT_EQ(Str(s), "xa...b...x");
}

TEST(xoStr, Comparisons) {
    struct Case {
        const char *a, *b;
        int cmp, icmp, path;
    } cases[] = {
        {"abc", "abd", -1, -1, -1},
        {"abc", "abc", 0, 0, 0},
        {"ABC", "abc", -1, 0, 0},
        {"a/b/c", "a/bz", -1, -1, -1},
        {"a/bz", "a/b/c", 1, 1, 1},
        {"A\\B", "a/b", -1, 1, 0},
        {"ab", "abc", -1, -1, -1},
        {"\xe9", "a", -1, -1, -1},  // bytes above 127 are negative
    };
    // The row "A\B" against "a/b" separates the three. Exact: A sorts before a, so -1. Ignoring
    // case: the backslash (92) sorts after the slash (47), so 1. Path rules treat both slashes
    // alike, so 0.
    for (auto &c : cases) {
        EXPECT_EQ(xoStr::Cmp(c.a, c.b), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(xoStr::Icmp(c.a, c.b), c.icmp) << c.a << " " << c.b;
        EXPECT_EQ(xoStr::IcmpPath(c.a, c.b), c.path) << c.a << " " << c.b;
    }
    EXPECT_EQ(xoStr::Cmpn("abcX", "abcY", 3), 0);
    EXPECT_EQ(xoStr::Cmpn("abcX", "abcY", 4), -1);
    EXPECT_EQ(xoStr::Icmpn("ABCx", "abcy", 3), 0);
    EXPECT_EQ(xoStr::IcmpnPath("A\\Bx", "a/by", 3), 0);
    EXPECT_EQ(xoStr::IcmpNoColor("^1Red", "red"), 0);
    // The color codes are skipped on both sides and case is ignored, so the result comes from d
    // against z.
    EXPECT_EQ(xoStr::IcmpNoColor("^1Red", "^2rez"), -1);
}

TEST(xoStr, TextTests) {
    struct Case {
        const char *s;
        bool numeric;
    } nums[] = {{"", true}, {"-", true}, {"12", true}, {"-1.5", true}, {"1.2.3", false},
                {"1e3", false}, {"--1", false}, {"\xb2", false}};
    // A leading minus and one dot are allowed, and there need not be a digit at all, so callers
    // must test for empty text themselves. Exponents are refused.
    for (auto &c : nums) EXPECT_EQ(xoStr::IsNumeric(c.s), c.numeric) << c.s;
    EXPECT_TRUE(xoStr::HasLower("ABc"));
    EXPECT_FALSE(xoStr::HasLower("AB1"));
    EXPECT_TRUE(xoStr::HasUpper("abC"));
    EXPECT_FALSE(xoStr::HasUpper(nullptr));

    char colored[] = "^1a^ b^";
    // The caret with its digit counts for nothing, but a caret before a space or at the end is
    // ordinary text, leaving five of the seven characters.
    EXPECT_EQ(xoStr::LengthWithoutColors(colored), 5);
    EXPECT_STREQ(xoStr::RemoveColors(colored), "a^ b^");
    EXPECT_EQ(xoStr::LengthWithoutColors(nullptr), 0);
    EXPECT_FLOAT_EQ(xoStr::ColorForIndex(8)[0], 0.5f);
    EXPECT_FLOAT_EQ(xoStr::ColorForIndex(17)[0], 1.0f);  // 17 & 15 = red
    EXPECT_FLOAT_EQ(xoStr::ColorForIndex(17)[1], 0.0f);

    EXPECT_FALSE(xoStr::CheckExtension("a", "a"));
    EXPECT_TRUE(xoStr::CheckExtension("a.txt", ".txt"));
    EXPECT_TRUE(xoStr::CheckExtension("a.TXT", ".txt"));
    EXPECT_FALSE(xoStr::CheckExtension("a.txb", ".txt"));
    EXPECT_FALSE(xoStr::CheckExtension("", ".txt"));

    EXPECT_EQ(xoStr::FindChar("abcabc", 'c'), 2);
    // The search starts at index 3, yet the answer still counts from the beginning of the text.
    EXPECT_EQ(xoStr::FindChar("abcabc", 'c', 3), 5);
    EXPECT_EQ(xoStr::FindChar("abcabc", 'c', 3, 4), -1);
    EXPECT_EQ(xoStr::FindText("abcABC", "ABC"), 3);
    EXPECT_EQ(xoStr::FindText("abcABC", "ABC", false), 0);
    // An empty search text is found where the search starts.
    EXPECT_EQ(xoStr::FindText("abc", "", true, 1), 1);
    EXPECT_EQ(xoStr::FindText("abc", "abcd"), -1);
    EXPECT_EQ(xoStr::FindText("abc", "c", true, 0, 100), 2);  // end beyond the text is bounded

    xoStr media;
    xoStr::StripMediaName("Textures\\Wall.PVR", media);
    // Case is lowered, slashes are turned and the extension is dropped.
    EXPECT_EQ(Str(media), "textures/wall");
}

TEST(xoStr, Filter) {
    struct Case {
        const char *filter, *name;
        bool caseSensitive, result;
    } cases[] = {
        {"*.pkz", "data000.pkz", true, true},
        {"abc", "abcdef", true, true},
        {"[a-c]x", "Bx", false, true},
        {"[a-c]x", "Bx", true, true},    // ranges compare upper-cased whatever the flag
        {"[A-C]x", "bx", true, true},
        {"[a-c]x", "dx", true, false},
        {"[b]x", "Bx", true, false},     // single members still compare exactly
        {"*a?c", "abxac", true, false},  // no backtracking
        {"a?c", "abc", true, true},
        {"a?", "a", true, false},        // "?" at the end of the name
        {"a[bc]", "a", true, false},     // set at the end of the name
        {"a[bc", "ab", true, true},      // set left open by the filter's end
        {"a[", "a", true, false},
        {"[[x", "[x", true, true},
        {"[[x", "x", true, false},
        {"*[[b", "a[b", true, true},
        {"[]]]x", "]x", true, true},
        {"x[a-]", "x-", true, true},
        {"*", "", true, true},
        {"**x", "ax", true, true},
        {"A*", "abc", false, true},
        {"A*", "abc", true, false},
    };
    // A filter that runs out has matched, so "abc" accepts "abcdef". A doubled opening bracket
    // stands for one literal bracket, and the set in "[]]]x" lets a closing bracket itself be a
    // member.
    for (auto &c : cases)
        EXPECT_EQ(xoStr::Filter(c.filter, c.name, c.caseSensitive), c.result)
            << c.filter << " on " << c.name;
}

TEST(xoStr, FormatNumberGroupsAndPads) {
    struct Case {
        int n;
        const char *text;
    } cases[] = {
        {1234567, "  1,234,567"}, {1000, "      1,000"},     {1000000, "  1,000,000"},
        {1000000000, "1,000,000,000"}, {-5000, "      -5000"}, {0, "          0"},
        {999, "        999"}, {2147483647, "2,147,483,647"},  {1000001, "  1,000,001"},
    };
    // Results shorter than 11 characters are padded on the left to that width, so columns line up;
    // billions need 13 and simply run wider.
    for (auto &c : cases) EXPECT_EQ(Str(xoStr::FormatNumber(c.n)), c.text) << c.n;
}

TEST(xoStr, Units) {
    xoStr s;
    // The return value is the index of the chosen unit. Exactly 1024 stays in bytes, and 1536
    // moves up one step, to 1536 / 1024 = 1.5.
    EXPECT_EQ(s.BestUnit("%.1f", 1024.0f, vesk::MEASURE_AMOUNT), 0);
    EXPECT_EQ(Str(s), "1024.0 B");
    EXPECT_EQ(s.BestUnit("%.1f", 1536.0f, vesk::MEASURE_AMOUNT), 1);
    EXPECT_EQ(Str(s), "1.5 KB");
    EXPECT_EQ(s.BestUnit("%.0f", 3.0f * 1073741824.0f, vesk::MEASURE_RATE), 3);
    EXPECT_EQ(Str(s), "3 GB/s");
    s.SetUnit("%.2f", 1048576.0f, 2, vesk::MEASURE_RATE);
    EXPECT_EQ(Str(s), "1.00 MB/s");
}

TEST(xoStr, BoundedCopies) {
    char buf[8];
    memset(buf, 'z', sizeof(buf));
    testing::internal::CaptureStdout();
    // Eight bytes hold seven characters and the terminator. The null source and the size of 0
    // after it print a message and must leave this text in place.
    xoStr::Copynz(buf, "0123456789", sizeof(buf));
    EXPECT_STREQ(buf, "0123456");
    xoStr::Copynz(buf, nullptr, sizeof(buf));
    xoStr::Copynz(buf, "x", 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "xoStr::Copynz: NULL src\nxoStr::Copynz: destsize < 1\n");
    EXPECT_STREQ(buf, "0123456");

    char app[8] = "abc";
    xoStr::Append(app, sizeof(app), "defghij");
    EXPECT_STREQ(app, "abcdefg");
    testing::internal::CaptureStdout();
    char over[5] = "abcd";  // already as long as the size given below
    // The array really has five bytes, but the call is told four. The existing length already
    // reaches that limit, so Append reports it and writes nothing.
    xoStr::Append(over, 4, "e");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("xoStr::Append: already overflowed"),
              std::string::npos);
    EXPECT_STREQ(over, "abcd");
}

TEST(xoStr, BoundedFormattingCutsInsteadOfOverrunning) {
    // Four bytes beyond the stated size act as a guard: if buf[8] no longer holds '#', the call
    // wrote too far.
    char buf[8 + 4];
    memset(buf, '#', sizeof(buf));
    testing::internal::CaptureStdout();
    int n = xoStr::snPrintf(buf, 8, "%s", "123456789");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "xoStr::snPrintf: overflow of 9 in 8\n");
    // On overflow the return value is the buffer size, not the nine characters wanted.
    EXPECT_EQ(n, 8);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(buf[8], '#');

    // Longer than the 32000-byte work area: cut, never written past.
    std::string huge(40000, 'h');
    std::vector<char> big(50000, '#');
    testing::internal::CaptureStdout();
    n = xoStr::snPrintf(big.data(), 50000, "%s", huge.c_str());
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "xoStr::snPrintf: overflowed buffer\n");
    // The text would fit the destination, so the cut comes from the work area alone: 31999
    // characters remain, yet the full 40000 is returned. The return value is thus not always the
    // stored length.
    EXPECT_EQ(n, 40000);
    EXPECT_EQ(strlen(big.data()), 31999u);

    memset(buf, '#', sizeof(buf));
    EXPECT_EQ(xoStr::snPrintf(buf, 8, "%d", 42), 2);
    EXPECT_STREQ(buf, "42");

    // vsnPrintf takes a va_list, so this wrapper turns ordinary arguments into one.
    auto vsn = [](char *dest, int size, const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        int r = xoStr::vsnPrintf(dest, size, fmt, args);
        va_end(args);
        return r;
    };
    memset(buf, '#', sizeof(buf));
    // Unlike snPrintf, a cut result is reported as -1; seven characters fit exactly and return 7.
    EXPECT_EQ(vsn(buf, 8, "%s", "123456789"), -1);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(buf[8], '#');
    EXPECT_EQ(vsn(buf, 8, "%s", "1234567"), 7);
    EXPECT_EQ(vsn(buf, 0, "%s", "x"), -1);
}

TEST(xoStr, VaRotatesAndCutsLongResults) {
    const char *p[5];
    // Four buffers are used in turn, so a result stays valid until the fourth later call. Code
    // that must keep it longer has to copy it.
    for (int i = 0; i < 5; i++) p[i] = vesk::va("%d", i);
    EXPECT_STREQ(p[1], "1");
    EXPECT_STREQ(p[3], "3");
    EXPECT_EQ(p[0], p[4]);  // the fifth call reuses the first buffer
    EXPECT_STREQ(p[0], "4");

    std::string huge(20000, 'v');
    const char *r = vesk::va("%s%s", huge.c_str(), "tail");
    EXPECT_EQ(strlen(r), 16383u);

    xoStr out;
    EXPECT_EQ(vesk::sprintf(out, "%s-%d", "x", 5), 3);
    EXPECT_EQ(Str(out), "x-5");
    std::string longer(33000, 'w');
    EXPECT_EQ(vesk::sprintf(out, "%s", longer.c_str()), -1);
    // The longest text taken whole has at least 31998 characters, as the exact case below shows. A
    // longer one returns -1 but still leaves its cut beginning in the string.
    EXPECT_EQ(out.Length(), 31998);
    std::string exact(31998, 'e');
    EXPECT_EQ(vesk::sprintf(out, "%s", exact.c_str()), 31998);
}

TEST(xoStr, FloatArrayToString) {
    float v[] = {1.5f, 2.0f, 0.25f};
    EXPECT_STREQ(xoStr::FloatArrayToString(v, 3, 3), "1.5 2 0.25");
    EXPECT_STREQ(xoStr::FloatArrayToString(v, 3, 0), "2 2 0");  // %.0f rounds half to even
    // Trailing zeros are dropped only after the decimal point: "10.00" becomes "10", never "1".
    float z[] = {0.0f, 10.0f, -100.0f};
    EXPECT_STREQ(xoStr::FloatArrayToString(z, 3, 2), "0 10 -100");

    // Far more text than the 16384-byte buffer: cut at its end, never beyond.
    std::vector<float> many(2000, 123456.789f);
    testing::internal::CaptureStdout();
    const char *s = xoStr::FloatArrayToString(many.data(), (int)many.size(), 3);
    testing::internal::GetCapturedStdout();
    // The numbers take about 11 characters apiece with the space, some 22000 in total, so the
    // 16384-byte buffer is filled to its last usable character.
    EXPECT_EQ(strlen(s), 16383u);
}
