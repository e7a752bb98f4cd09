/*
 * Checks that settings put into a UserDefaults store come back from its file, and what the store
 * does when that file is damaged, too large, not a regular file, unreadable or impossible to
 * write. A round trip runs as Open on a path in a temporary folder, setters, Synchronize to save,
 * then Open on the same path in a second store, which has to get its values from the file. Where
 * the file or the save is at fault, CaptureLog takes over as log sink, so the error's wording, and
 * the name of the copy set aside, can be checked.
 */
#include "Target/desktop/UserDefaults.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "kit/FileSizeLimit.h"
#include "kit/TempDir.h"
#include "Util/Log.h"

namespace {

// Receives the log for as long as it lives and then puts the earlier sink back, so nested captures
// must end in the reverse order of their start. The text of every channel runs together in one
// string.
class CaptureLog : public LogSink {
public:
    CaptureLog() : mPrevious(SetLogSink(this)) {}
    ~CaptureLog() override { SetLogSink(mPrevious); }
    void Write(LogChannel, const char *text) override { out += text; }
    // Declared before mPrevious because members are built in this order: the string must exist
    // before SetLogSink is handed this object, as a line may arrive from then on.
    std::string out;

private:
    LogSink *mPrevious;
};

TEST(UserDefaultsTest, TypedValuesSurviveARoundTrip) {
    testkit::TempDir dir;
    const std::string path = dir.File("defaults.json");
    {
        // This store is gone before the second one opens the path, so the checks after the block
        // see what the file kept.
        UserDefaults store;
        store.Open(path);
        EXPECT_FALSE(store.HasKey("sensitivity"));
        EXPECT_EQ(store.GetInteger("sensitivity", 7), 7);
        store.SetNumber("sensitivity", 2);
        store.SetNumber("fraction", 0.1);
        store.SetBool("overbrightenabled", true);
        // A quote, a backslash, a line break, a control byte and a two-byte UTF-8 letter. The
        // space after \x01 ends the hex escape, which would otherwise take c, a and f as further
        // digits.
        store.SetString("name", "quote \" back \\ new\nline \x01 caf\xc3\xa9");
        UserDefaultValue::Dictionary stats;
        stats["score"] = UserDefaultValue::Number(1234);
        stats["rank"] = UserDefaultValue::String("A");
        UserDefaultValue::Dictionary inner;
        inner["done"] = UserDefaultValue::Bool(false);
        stats["inner"] = UserDefaultValue::Dict(inner);
        store.SetDictionary("LevelStatsForlevel1", stats);
        ASSERT_TRUE(store.Synchronize());
    }
    UserDefaults store;
    store.Open(path);
    EXPECT_EQ(store.GetInteger("sensitivity"), 2);
    // Compared exactly: 0.1 has no finite binary form, so the file must carry enough digits to
    // bring back the same double.
    EXPECT_EQ(store.GetNumber("fraction"), 0.1);
    EXPECT_TRUE(store.GetBool("overbrightenabled"));
    EXPECT_EQ(store.GetString("name"), "quote \" back \\ new\nline \x01 caf\xc3\xa9");
    UserDefaultValue::Dictionary stats = store.GetDictionary("LevelStatsForlevel1");
    EXPECT_EQ(stats["score"].AsNumber(), 1234);
    EXPECT_EQ(stats["rank"].AsString(), "A");
    // The fallback is true, so a false here has to be the stored value.
    EXPECT_FALSE(stats["inner"].AsDictionary().at("done").AsBool(true));
    // Wrong types give the fallback; bools and numbers read as each other.
    EXPECT_EQ(store.GetString("sensitivity", "x"), "x");
    EXPECT_EQ(store.GetNumber("overbrightenabled"), 1.0);
    EXPECT_TRUE(store.GetDictionary("name").empty());
    store.Remove("name");
    EXPECT_FALSE(store.HasKey("name"));
}

// JSON has no spelling for NaN or the infinities, so the setters refuse them and leave no key
// behind. The dictionary shows that the check reaches values held inside it.
TEST(UserDefaultsTest, NonFiniteNumbersAreRefused) {
    UserDefaults store;
    EXPECT_FALSE(store.SetNumber("a", NAN));
    EXPECT_FALSE(store.SetNumber("a", INFINITY));
    UserDefaultValue::Dictionary d;
    d["x"] = UserDefaultValue::Number(-INFINITY);
    EXPECT_FALSE(store.SetDictionary("d", d));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("d"));
}

TEST(UserDefaultsTest, ADamagedFileIsReportedAndReadAsEmpty) {
    testkit::TempDir dir;
    const char *damaged[] = {
        "",
        "{",
        "{\"a\": }",
        "{\"a\": 1,}",
        "{\"a\": 1} trailing",
        "{\"a\": nan}",
        "{\"a\": 1e999}",
        "{\"a\": \"unterminated}",
        "{\"a\": \"\\u00e9\"}",
        "\x89PNG\r\n",
        "[1, 2]",
    };
    for (const char *text : damaged) {
        const std::string path = dir.Write("defaults.json", text);
        CaptureLog log;
        UserDefaults store;
        store.Open(path);
        // In the text with "trailing" the key is complete before the fault and still must not
        // show: a damaged file gives nothing, not the part read so far.
        EXPECT_FALSE(store.HasKey("a")) << text;
        EXPECT_NE(log.out.find("ERROR: the saved settings"), std::string::npos) << text;
    }
    // Deep nesting is refused without exhausting the stack.
    std::string deep;
    // 100,000 openings of five bytes each, none of them closed, make 500,000 bytes.
    for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
    const std::string path = dir.Write("defaults.json", deep);
    CaptureLog log;
    UserDefaults store;
    store.Open(path);
    EXPECT_NE(log.out.find("damaged"), std::string::npos);
}

TEST(UserDefaultsTest, AFailedWriteKeepsTheOldFile) {
    testkit::TempDir dir;
    const std::string path = dir.File("defaults.json");
    UserDefaults store;
    store.Open(path);
    store.SetNumber("kept", 1);
    ASSERT_TRUE(store.Synchronize());
    const std::string before = testkit::ReadWholeFile(path);

    // No file may grow past a few bytes: the write fails, whoever runs the test.
    store.SetNumber("kept", 2);
    CaptureLog log;
    bool saved;
    {
        // The limit lives only in this block, as the retry at the end needs it gone; the result is
        // kept outside so that it can be checked afterwards.
        testkit::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.Set());
        saved = store.Synchronize();
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(log.out.find("ERROR: cannot save the settings"), std::string::npos);
    EXPECT_EQ(testkit::ReadWholeFile(path), before);
    UserDefaults reread;
    reread.Open(path);
    EXPECT_EQ(reread.GetInteger("kept"), 1);
    // Once the way is clear the change still goes out.
    EXPECT_TRUE(store.Synchronize());
    // Opening again replaces what this store held: 1 from the old file becomes 2.
    reread.Open(path);
    EXPECT_EQ(reread.GetInteger("kept"), 2);
}

// Names in folder other than those given.
std::vector<std::string> OtherFiles(const std::string &folder, const std::vector<std::string> &known) {
    std::vector<std::string> out;
    DIR *d = opendir(folder.c_str());
    if (!d) return out;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        // The folder's entries for itself and its parent are no files of the test's.
        if (name == "." || name == "..") continue;
        bool found = false;
        for (const std::string &k : known) found = found || k == name;
        if (!found) out.push_back(name);
    }
    closedir(d);
    return out;
}

TEST(UserDefaultsTest, ADamagedFileIsKeptBesideAndNeverOverwritten) {
    testkit::TempDir dir;
    const std::string path = dir.File("userdefaults.json");
    // One text stops after a whole number, the other inside the word true. In the first,
    // "unlocked" is complete and still must not be taken over.
    const std::string first = "{\"unlocked\": true, \"record\": 12";
    const std::string second = "{\"unlocked\": tru";
    std::vector<std::string> asides;
    for (const std::string &text : {first, second}) {
        dir.Write("userdefaults.json", text);
        CaptureLog log;
        UserDefaults store;
        store.Open(path);
        EXPECT_FALSE(store.HasKey("unlocked"));
        // Named in the line, and holding exactly the damaged bytes.
        const std::string lead = "ERROR: the saved settings '" + path + "' are damaged; kept as '";
        const size_t at = log.out.find(lead);
        ASSERT_NE(at, std::string::npos) << log.out;
        const size_t end = log.out.find('\'', at + lead.size());
        ASSERT_NE(end, std::string::npos);
        // The copy's name is whatever stands between the lead's closing words and the next quote.
        const std::string aside = log.out.substr(at + lead.size(), end - at - lead.size());
        // The 9 is the length of ".damaged-"; what follows it is left open.
        EXPECT_EQ(aside.compare(0, path.size() + 9, path + ".damaged-"), 0) << aside;
        EXPECT_EQ(testkit::ReadWholeFile(aside), text);
        asides.push_back(aside);
        // The next change starts a new file and leaves the damaged one alone.
        store.SetBool("fresh", true);
        ASSERT_TRUE(store.Synchronize());
        UserDefaults reread;
        reread.Open(path);
        EXPECT_TRUE(reread.GetBool("fresh"));
        unlink(path.c_str());
    }
    // Two damaged files within one second keep two copies.
    ASSERT_EQ(asides.size(), 2u);
    EXPECT_NE(asides[0], asides[1]);
    // Read once more after both rounds, to show that setting the second file aside left the first
    // copy as it was.
    EXPECT_EQ(testkit::ReadWholeFile(asides[0]), first);
    EXPECT_EQ(testkit::ReadWholeFile(asides[1]), second);
}

TEST(UserDefaultsTest, SettingsThatAreNotAFileAreNeverWaitedOn) {
    testkit::TempDir dir;
    const std::string path = dir.File("userdefaults.json");
    // No writer ever opens it: a read that waited would hang here.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    CaptureLog log;
    UserDefaults store;
    store.Open(path);
    EXPECT_NE(log.out.find("ERROR: the saved settings '" + path + "' are not a regular file"), std::string::npos)
        << log.out;
    // A save puts a regular file where the pipe was, or the second store could not read 3 back.
    store.SetNumber("sensitivity", 3);
    EXPECT_TRUE(store.Synchronize());
    UserDefaults reread;
    reread.Open(path);
    EXPECT_EQ(reread.GetInteger("sensitivity"), 3);
    // Unlike a damaged file, the pipe is not kept beside, and the save leaves no file of its own
    // behind.
    EXPECT_TRUE(OtherFiles(dir.Path(), {"userdefaults.json"}).empty());
}

TEST(UserDefaultsTest, SettingsThatCannotBeReadAreNeverWrittenOver) {
    testkit::TempDir dir;
    const std::string path = dir.File("userdefaults.json");
    // Something is there that cannot be opened (a link to itself), whoever runs the test.
    ASSERT_EQ(symlink("userdefaults.json", path.c_str()), 0);
    CaptureLog log;
    UserDefaults store;
    store.Open(path);
    EXPECT_NE(log.out.find("ERROR: the saved settings '" + path + "' cannot be read"), std::string::npos) << log.out;
    store.SetBool("fresh", true);
    EXPECT_FALSE(store.Synchronize());
    EXPECT_NE(log.out.find("ERROR: cannot save the settings to '" + path + "'"), std::string::npos) << log.out;
    char target[64] = {0};
    // readlink adds no closing NUL; the zeroed array, with one byte held back, supplies it. The
    // link being unchanged shows that the failed save did not replace it.
    EXPECT_EQ(readlink(path.c_str(), target, sizeof target - 1), ssize_t(strlen("userdefaults.json")));
    EXPECT_STREQ(target, "userdefaults.json");
}

TEST(UserDefaultsTest, ThreadsShareTheStore) {
    testkit::TempDir dir;
    UserDefaults store;
    store.Open(dir.File("defaults.json"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The store is shared by reference and outlives the joins; t is copied because the loop
        // goes on changing it. Each thread writes a key of its own, while all read key0.
        threads.emplace_back([&store, t] {
            const std::string key = "key" + std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                store.SetNumber(key, i);
                store.GetNumber("key0");
                if (i % 50 == 0) store.Synchronize();
            }
        });
    }
    for (std::thread &t : threads) t.join();
    // The threads last save at i = 150, so the final 199 needs this save to reach the file.
    ASSERT_TRUE(store.Synchronize());
    UserDefaults reread;
    reread.Open(dir.File("defaults.json"));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(reread.GetInteger("key" + std::to_string(t)), 199);
}

}  // namespace

TEST(UserDefaultsTest, SettingsPastTheirBoundsAreSetAsideAsDamaged) {
    testkit::TempDir dir;
    const std::string path = dir.File("userdefaults.json");
    std::string manyKeys = "{";
    // Counting up to and including kMaxEntries makes one key too many.
    for (size_t i = 0; i <= UserDefaults::kMaxEntries; ++i) manyKeys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    manyKeys += "}";
    std::string nested = "{\"a\":{";
    for (size_t i = 0; i <= UserDefaults::kMaxEntries; ++i) nested += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":true";
    nested += "}}";
    // Each text is well-formed JSON, so only its size can be refused. The last is a ten-byte
    // object followed by kMaxFileBytes spaces, and has a message of its own.
    const struct {
        const char *what;
        std::string text;
        const char *problem;
    } cases[] = {
        {"a string past its bound", "{\"s\": \"" + std::string(UserDefaults::kMaxStringBytes + 1, 'x') + "\"}",
         "are damaged"},
        {"a key past its bound", "{\"" + std::string(UserDefaults::kMaxStringBytes + 1, 'k') + "\": 1}", "are damaged"},
        {"too many keys", manyKeys, "are damaged"},
        {"too many values in a dictionary", nested, "are damaged"},
        {"a file past its bound", "{\"s\": \"x\"}" + std::string(UserDefaults::kMaxFileBytes, ' '),
         "are larger than any settings file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("userdefaults.json", c.text);
        CaptureLog log;
        UserDefaults store;
        store.Open(path);
        EXPECT_FALSE(store.HasKey("s"));
        const std::string lead = "ERROR: the saved settings '" + path + "' " + c.problem + "; kept as '";
        // rfind from position 0 matches only at the very start, so this must be the first thing
        // logged.
        EXPECT_EQ(log.out.rfind(lead, 0), 0u) << log.out.substr(0, 300);
        // Set aside: nothing is at the path now.
        struct stat info;
        EXPECT_NE(stat(path.c_str(), &info), 0);
    }
    // At the bounds themselves a file is read.
    std::string full = "{\"s\": \"" + std::string(UserDefaults::kMaxStringBytes, 'x') + "\"";
    // Starts at 1 because "s" is already one entry: the total is exactly kMaxEntries.
    for (size_t i = 1; i < UserDefaults::kMaxEntries; ++i) full += ",\"k" + std::to_string(i) + "\":1";
    full += "}";
    dir.Write("userdefaults.json", full);
    CaptureLog log;
    UserDefaults store;
    store.Open(path);
    EXPECT_EQ(store.GetString("s").size(), UserDefaults::kMaxStringBytes);
    EXPECT_EQ(log.out, "");
}
