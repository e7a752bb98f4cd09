/*
 * Checks the desktop string table: how text is parsed into keys and values, how bad lines are
 * reported, and how a table is loaded through the shared file system. Parse and Load return
 * whether all went well and print their complaints to standard output, so the tests capture that
 * stream and compare both. Lookup answers a missing key with the key itself, which is how the
 * tests tell a dropped entry from a kept one. The loading test shuts down and starts the shared
 * file system itself, so its steps depend on their order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Target/desktop/DesktopStringTable.h"
#include "kit/DebugCapture.h"
#include "kit/TempDir.h"
#include "xo/xoFileSystem.h"

TEST(DesktopStringTable, ParsesEntriesAndAnswersMissingKeysUnchanged) {
    DesktopStringTable table;
    testing::internal::CaptureStdout();
    // The text opens with a UTF-8 byte order mark. Were it not skipped, the first line would not
    // start with # and would be reported for having no separator.
    bool clean = table.Parse(
        "\xEF\xBB\xBF# comment line\n"
        "\n"
        "LOAD_SCREEN = Tap to continue\r\n"
        "  Cursor Speed\t=\tCursor speed  \n"
        "ABOUT = Line one\\nLine two\\t\\\"q\\\" \\\\ end\n"
        "PADDED = \"  two spaces  \"\n"
        "EMPTY =\n"
        "EQUALS = a = b\n"
        "DIFF_EASY = Old\n"
        "DIFF_EASY = Cadet\n"
        "  # indented comment\n"
        "LAST = no newline at the end",
        "test");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(clean);
    struct Case {
        const char *key;
        const char *text;
    };
    // Only the first = splits a line, quotes keep the outer spaces, a later duplicate replaces the
    // earlier text, and keys are case-sensitive. EMPTY is present with empty text, unlike a
    // missing key, which would come back as its own name.
    const Case cases[] = {
        {"LOAD_SCREEN", "Tap to continue"},
        {"Cursor Speed", "Cursor speed"},
        {"ABOUT", "Line one\nLine two\t\"q\" \\ end"},
        {"PADDED", "  two spaces  "},
        {"EMPTY", ""},
        {"EQUALS", "a = b"},
        {"DIFF_EASY", "Cadet"},
        {"LAST", "no newline at the end"},
        // Keys the table lacks come back as they are.
        {"PICKUP_HEALTH", "PICKUP_HEALTH"},
        {"1234", "1234"},
        {"", ""},
        {"load_screen", "load_screen"},
    };
    for (const Case &c : cases) EXPECT_EQ(table.Lookup(c.key), c.text) << c.key;
    // Nine lines carry entries, but DIFF_EASY appears twice and counts once.
    EXPECT_EQ(table.Size(), 8u);
}

TEST(DesktopStringTable, MalformedLinesAreReportedAndSkipped) {
    DesktopStringTable table;
    testing::internal::CaptureStdout();
    // The explicit length of 10 carries the NUL and what follows it into the string; built from
    // the bare literal, it would end at "NUL = a".
    bool clean = table.Parse(
        "GOOD = yes\n"
        "no separator here\n"
        " = no key\n"
        "BAD_ESCAPE = \\q\n"
        "TRAILING = ends in \\\n"
        "OPEN = \"unterminated\n" +
            std::string("NUL = a\0b\n", 10) + "ALSO_GOOD = fine\n",
        "strings.tbl");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(clean);
    EXPECT_EQ(out,
              "ERROR: string table 'strings.tbl' line 2: no '=' between key and text; line skipped\n"
              "ERROR: string table 'strings.tbl' line 3: empty key; line skipped\n"
              "ERROR: string table 'strings.tbl' line 4: unknown escape sequence; line skipped\n"
              "ERROR: string table 'strings.tbl' line 5: backslash at the end of the value; line skipped\n"
              "ERROR: string table 'strings.tbl' line 6: unterminated quoted value; line skipped\n"
              "ERROR: string table 'strings.tbl' line 7: NUL byte in line; line skipped\n");
    // Of eight lines, six are bad. Each is dropped by itself, so the entry after them still loads.
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.Lookup("GOOD"), "yes");
    EXPECT_EQ(table.Lookup("ALSO_GOOD"), "fine");
    EXPECT_EQ(table.Lookup("BAD_ESCAPE"), "BAD_ESCAPE");
}

// A table of junk (a megabyte of random bytes, most lines malformed) says
// its first eight bad lines and how many more it skipped: a few hundred
// bytes, not a line for each.
TEST(DesktopStringTable, AJunkTableSaysAFewLinesAndACount) {
    std::string junk;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes on
    // every run.
    unsigned seed = 12345;
    for (int i = 0; i < 1 << 20; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char c = char(seed >> 16);
        // Without any = no line can become an entry, so chance cannot produce a valid one.
        junk += c == '=' ? 'x' : c;
    }
    DesktopStringTable table;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(table.Parse(junk, "strings.tbl"));
    const std::string out = testing::internal::GetCapturedStdout();
    int lines = 0;
    for (char c : out) lines += c == '\n';
    // Eight reported lines and one closing line with the count make nine.
    EXPECT_EQ(lines, 9) << out.substr(0, 2000);
    EXPECT_LT(out.size(), size_t(2048)) << out.substr(0, 2000);
    EXPECT_NE(out.find("ERROR: string table 'strings.tbl': "), std::string::npos) << out;
    EXPECT_NE(out.find(" more lines like those skipped\n"), std::string::npos) << out;
}

TEST(DesktopStringTable, LoadsThroughTheFileSystem) {
    testkit::TempDir data;
    testkit::DebugCapture capture;
    const bool wasUp = vesk::fileSystem->IsInitialized();
    // The first Load below must meet a file system that is not running, whatever state earlier
    // tests left it in.
    if (wasUp) vesk::fileSystem->Shutdown(false);
    DesktopStringTable table;
    // No file system yet: keys show as they are.
    data.Write(kDesktopStringTableName, "LOAD_SCREEN = Tap the screen\n");
    // The table is already on disk here, so the failure comes from the file system not being up.
    EXPECT_FALSE(table.Load(kDesktopStringTableName));
    EXPECT_EQ(table.Lookup("LOAD_SCREEN"), "LOAD_SCREEN");

    vesk::fileSystem->Init((data.Path() + "/").c_str());
    capture.TakeOut();  // the file system's own start-up lines
    EXPECT_TRUE(table.Load(kDesktopStringTableName));
    EXPECT_EQ(table.Lookup("LOAD_SCREEN"), "Tap the screen");
    // No table at all: every key shows as it is, silently.
    EXPECT_FALSE(table.Load("missing.tbl"));
    // A failed load also drops the entries of the earlier one: this key had its text a moment ago.
    EXPECT_EQ(table.Lookup("LOAD_SCREEN"), "LOAD_SCREEN");
    EXPECT_EQ(capture.TakeOut(), "");

    // Something far too large for a table is refused with a message.
    data.Write(kDesktopStringTableName, std::string(5 * 1024 * 1024, 'x'));
    // Five megabytes, over the size limit.
    EXPECT_FALSE(table.Load(kDesktopStringTableName));
    EXPECT_NE(capture.Out().find("ERROR: string table 'strings.tbl'"), std::string::npos);
    EXPECT_EQ(table.Size(), 0u);

    // Empty, a folder, a link in a loop, a link to nothing: each is said in
    // one line naming it, in printable characters.
    data.Write("empty.tbl", "");
    ASSERT_EQ(mkdir(data.File("folder.tbl").c_str(), 0755), 0);
    ASSERT_EQ(symlink(data.File("loop.tbl").c_str(), data.File("loop.tbl").c_str()), 0);
    ASSERT_EQ(symlink(data.File("gone").c_str(), data.File("dangling.tbl").c_str()), 0);
    // The name holds a raw escape byte that a terminal would act on; the message must spell it out
    // as \x1B. It is a folder so that loading it fails and the name gets printed.
    ASSERT_EQ(mkdir(data.File("bad\x1b[2J.tbl").c_str(), 0755), 0);
    const struct {
        const char *name;
        const char *line;
    } cases[] = {
        {"empty.tbl", "ERROR: string table 'empty.tbl' is empty; keys are shown as they are\n"},
        {"folder.tbl", "ERROR: string table 'folder.tbl' cannot be read: it is a folder; keys are shown as they are\n"},
        {"loop.tbl", "ERROR: string table 'loop.tbl' cannot be read: it is a link in a loop; keys are shown as they are\n"},
        {"dangling.tbl",
         "ERROR: string table 'dangling.tbl' cannot be read: it is a link that leads nowhere; keys are shown as they "
         "are\n"},
        {"bad\x1b[2J.tbl",
         "ERROR: string table 'bad\\x1B[2J.tbl' cannot be read: it is a folder; keys are shown as they are\n"},
    };
    for (const auto &c : cases) {
        // Discards whatever is still captured, so the comparison sees the output of this one load.
        capture.TakeOut();
        EXPECT_FALSE(table.Load(c.name)) << c.name;
        EXPECT_EQ(capture.TakeOut(), c.line) << c.name;
    }
    vesk::fileSystem->Shutdown(false);
    DesktopReloadStringTable();
}
