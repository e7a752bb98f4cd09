#include <gtest/gtest.h>

#include <string>

#include "Target/desktop/DesktopStringTable.h"
#include "kit/TempDir.h"

TEST(DesktopStringTable, ParsesEntriesAndAnswersMissingKeysUnchanged) {
    DesktopStringTable table;
    testing::internal::CaptureStdout();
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
    EXPECT_EQ(table.Size(), 8u);
}

TEST(DesktopStringTable, MalformedLinesAreReportedAndSkipped) {
    DesktopStringTable table;
    testing::internal::CaptureStdout();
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
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.Lookup("GOOD"), "yes");
    EXPECT_EQ(table.Lookup("ALSO_GOOD"), "fine");
    EXPECT_EQ(table.Lookup("BAD_ESCAPE"), "BAD_ESCAPE");
}

TEST(DesktopStringTable, LoadsFromTheDataFolder) {
    testkit::TempDir data;
    DesktopStringTable table;
    testing::internal::CaptureStdout();
    // No table at all: every key shows as it is, silently.
    EXPECT_FALSE(table.Load(data.File(kDesktopStringTableName)));
    EXPECT_EQ(table.Lookup("LOAD_SCREEN"), "LOAD_SCREEN");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    data.Write(kDesktopStringTableName, "LOAD_SCREEN = Tap the screen\n");
    EXPECT_TRUE(table.Load(data.File(kDesktopStringTableName)));
    EXPECT_EQ(table.Lookup("LOAD_SCREEN"), "Tap the screen");

    // The default table reads from the folder it is told.
    DesktopLoadStringTable(data.Path());
    EXPECT_EQ(DesktopLocalizedString("LOAD_SCREEN"), "Tap the screen");
    EXPECT_EQ(DesktopLocalizedString("WARNING_DODGE"), "WARNING_DODGE");

    // Something far too large for a table is refused with a message.
    data.Write(kDesktopStringTableName, std::string(5 * 1024 * 1024, 'x'));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(table.Load(data.File(kDesktopStringTableName)));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: string table"), std::string::npos);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Lookup("LOAD_SCREEN"), "LOAD_SCREEN");
    DesktopLoadStringTable(data.Path() + "/missing");
}
